#pragma once
// The exception classes every layer raises. Failures are exceptions; each operation
// boundary catches them and shows the text with its failing class and method.
#include <QByteArray>
#include <QString>
#include <exception>

// The general exception ("Exception" of the original platform).
class EKvException : public std::exception
{
public:
    explicit EKvException(QString message) : m_message(std::move(message)) {}
    ~EKvException() override = default;

    const QString& message() const { return m_message; }
    void setMessage(const QString& message)
    {
        m_message = message;
        m_what.clear();
    }
    // The class name as shown in error texts ("EDatabaseError", ...).
    virtual QString className() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override
    {
        if (m_what.isEmpty()) m_what = m_message.toUtf8();
        return m_what.constData();
    }

private:
    QString m_message;
    mutable QByteArray m_what;
};

// Problems with the site configuration file and other initialisation files.
class EIniFileException : public EKvException
{
public:
    using EKvException::EKvException;
    QString className() const override { return QStringLiteral("EIniFileException"); }
};

// Errors of the data-access layer: connecting, statements, datasets.
class EDatabaseError : public EKvException
{
public:
    using EKvException::EKvException;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};
