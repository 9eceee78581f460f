#include "settings/PrimaryAgencyInfoProviderInterface.h"

#include <QBuffer>

void TJPEGImage::LoadFromBytes(const QByteArray& bytes)
{
    FData = bytes;
    FImage = QImage();
    if (!bytes.isEmpty()) FImage.loadFromData(bytes, "JPEG");
    if (FImage.isNull() && !bytes.isEmpty()) FImage.loadFromData(bytes);  // any other picture format
}

void TJPEGImage::Assign(const QImage& image)
{
    FImage = image;
    FData.clear();
}

QByteArray TJPEGImage::SaveToBytes() const
{
    if (!FData.isEmpty() || FImage.isNull()) return FData;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    FImage.save(&buffer, "JPEG");
    return bytes;
}
