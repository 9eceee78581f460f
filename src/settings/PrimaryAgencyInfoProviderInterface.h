#pragma once
// Unit PrimaryAgencyInfoProviderInterface: what report and window code needs to know
// about the installation's own agency, without depending on the module that answers.
#include <QByteArray>
#include <QImage>
#include <QString>

// A JPEG picture as stored: the compressed bytes exactly as read, and the decoded image.
// An empty picture has no bytes and a null image.
class TJPEGImage
{
public:
    // Keeps the bytes and decodes them; bytes that are not a picture leave a null image.
    void LoadFromBytes(const QByteArray& bytes);
    // The JPEG bytes: the stored ones, or the image encoded as JPEG when the picture was
    // given as an image.
    QByteArray SaveToBytes() const;
    void Assign(const QImage& image);

    const QByteArray& Data() const { return m_data; }
    const QImage& Image() const { return m_image; }
    bool Empty() const { return m_data.isEmpty() && m_image.isNull(); }

private:
    QByteArray m_data;
    QImage m_image;
};

class IPrimaryAgencyInfoProvider
{
public:
    virtual ~IPrimaryAgencyInfoProvider() = default;
    // The primary agency's logo, owned by the provider; null when there is none.
    virtual TJPEGImage* GetLogoAsJpeg() = 0;
    virtual QString GetAgencyName() = 0;
};
