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
        if (sodium_init() < 0) throw EKvException(QStringLiteral("The cryptography library could not be initialised."));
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

}  // namespace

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
    if (crypto_pwhash_str_alg(out, secret.bytes.constData(), static_cast<unsigned long long>(secret.bytes.size()),
                              g_opsLimit, g_memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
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
}  // namespace

void prepareDecoy()
{
    Decoy& d = decoy();
    if (!d.hash.isEmpty() && d.ops == g_opsLimit && d.mem == g_memLimit) return;
    d.hash = hash(randomPassword(15));
    d.ops = g_opsLimit;
    d.mem = g_memLimit;
}

bool verifyAgainstNothing(const QString& password)
{
    // Made ahead of time (prepareDecoy) in a server process; made here only when the
    // cost has changed since.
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
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ" "23456789";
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

}  // namespace Passwords
