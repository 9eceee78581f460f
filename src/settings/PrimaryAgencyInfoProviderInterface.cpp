/*
 * A picture is held as either the bytes it was loaded from or an image given by Assign.
 * SaveToBytes returns the kept bytes untouched and encodes JPEG only when just an image is held.
 */
#include "settings/PrimaryAgencyInfoProviderInterface.h"

#include <QBuffer>

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    m_data = bytes;
    m_image = QImage();
    if (!bytes.isEmpty()) m_image.loadFromData(bytes, "JPEG");
    if (m_image.isNull() && !bytes.isEmpty()) m_image.loadFromData(bytes); // any other picture format
}

void TJPEGImage::Assign(const QImage& image)
{
    m_image = image;
    m_data.clear();
}

QByteArray TJPEGImage::SaveToBytes() const
{
    if (!m_data.isEmpty() || m_image.isNull()) return m_data;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "JPEG");
    return bytes;
}
