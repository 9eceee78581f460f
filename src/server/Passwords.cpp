#include "Passwords.h"

#include "platform/KvExceptions.h"

#include <sodium.h>

#include <QByteArray>
#include <mutex>

namespace {

unsigned long long g_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
std::size_t g_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void ensureSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw EKvException(QStringLiteral("The cryptography library could not be initialised."));
    });
}

// UTF-8 bytes of the password in a buffer that is wiped when it goes.
// The bytes that are hashed: the password cut to its parameter width and in capitals.
// The sign-in windows send every typed letter as a capital, and the site's server
// compares passwords without regard to letter case, so a password set with small letters
// (by jailcfg-admin, say) must still match what the login dialog sends.
struct SecretBytes
{
    QByteArray bytes;
    explicit SecretBytes(const QString& password)
        : bytes(Passwords::cutToWidth(password, Passwords::kPasswordWidth).toUpper().toUtf8())
    {
    }
    ~SecretBytes()
    {
        if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};

} // namespace

namespace Passwords {

QString cutToWidth(const QString& text, int width)
{
    if (text.size() <= width) return text;
    int n = width;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

QString hash(const QString& password)
{
    ensureSodium();
    SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.bytes.constData(),
                              static_cast<unsigned long long>(secret.bytes.size()), g_opsLimit, g_memLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EKvException(QStringLiteral("The password could not be encrypted (not enough memory)."));
    return QString::fromLatin1(out);
}

bool verify(const QString& storedHash, const QString& password)
{
    ensureSodium();
    const QByteArray stored = storedHash.trimmed().toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    SecretBytes secret(password);
    return crypto_pwhash_str_verify(stored.constData(), secret.bytes.constData(),
                                    static_cast<unsigned long long>(secret.bytes.size())) == 0;
}

namespace {
// The decoy: a hash of random bytes at the current cost, that an unknown user's password
// is checked against.
struct Decoy
{
    QString hash;
    unsigned long long ops = 0;
    std::size_t mem = 0;
};

Decoy& decoy()
{
    static Decoy d;
    return d;
}
} // namespace

void prepareDecoy()
{
    Decoy& d = decoy();
    if (!d.hash.isEmpty() && d.ops == g_opsLimit && d.mem == g_memLimit) return;
    ensureSodium();
    // The stored form as the library writes it ("$argon2id$v=19$m=<KiB>,t=<passes>,p=1$"
    // salt "$" hash, both in unpadded base64) at the current cost, with a random salt and
    // random hash bytes: checking a password against it computes one full hash at that
    // cost and finds no match, while making it costs no hash at all.
    unsigned char salt[crypto_pwhash_SALTBYTES];
    unsigned char bytes[32]; // the hash length of the library's stored form
    randombytes_buf(salt, sizeof salt);
    randombytes_buf(bytes, sizeof bytes);
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
    char salt64[sodium_base64_ENCODED_LEN(sizeof salt, variant)];
    char bytes64[sodium_base64_ENCODED_LEN(sizeof bytes, variant)];
    sodium_bin2base64(salt64, sizeof salt64, salt, sizeof salt, variant);
    sodium_bin2base64(bytes64, sizeof bytes64, bytes, sizeof bytes, variant);
    d.hash = QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
                 .arg(g_memLimit / 1024)
                 .arg(g_opsLimit)
                 .arg(QString::fromLatin1(salt64), QString::fromLatin1(bytes64));
    d.ops = g_opsLimit;
    d.mem = g_memLimit;
}

QString decoyHash()
{
    prepareDecoy();
    return decoy().hash;
}

bool verifyAgainstNothing(const QString& password)
{
    prepareDecoy();
    verify(decoy().hash, password);
    return false;
}

void setHashCost(unsigned long long ops, std::size_t mem)
{
    g_opsLimit = ops;
    g_memLimit = mem;
}

void setMinimumHashCostForTests()
{
    setHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
}

unsigned long long opsLimit()
{
    return g_opsLimit;
}

std::size_t memLimit()
{
    return g_memLimit;
}

QString randomPassword(int length)
{
    ensureSodium();
    // Upper case and digits only: the sign-in windows turn typed letters into capitals.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ"
                                   "23456789";
    const uint32_t size = sizeof(alphabet) - 1;
    length = qMax(length, 2);
    for (;;) {
        QString out;
        bool letter = false, digit = false;
        for (int i = 0; i < length; ++i) {
            const char c = alphabet[randombytes_uniform(size)];
            (c >= '0' && c <= '9' ? digit : letter) = true;
            out += QLatin1Char(c);
        }
        if (letter && digit) return out;
    }
}

} // namespace Passwords
