#pragma once
// One device-independent drawing operation of a laid-out page, in millimetres from the
// paper's top-left corner. ReportPainter draws them onto any paint device.
#include "report/ReportModel.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

struct DrawOp
{
    enum class Kind
    {
        Text,  // one line of text in rect, aligned horizontally by alignment
        Line,  // line, penWidth wide
        Box,   // rect, outlined by a penWidth pen (none when 0) and filled with brush
        Image, // image scaled into rect
    };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    double penWidth = 0; // millimetres
    QColor pen = Qt::black;
    QColor brush = Qt::transparent;
    QImage image;
};

using PageOps = QList<DrawOp>;
