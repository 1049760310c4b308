#pragma once

#include "ZplPreview.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

// What the preview's tests look at in a label image: where the ink is, a golden image, and the
// independent renderer's image of the same label.
namespace norix::test::preview {

// The smallest rectangle holding every black dot of `area` (empty: no ink there).
QRect inkBounds(const QImage& image, QRect area = QRect());

// Horizontal bands of rows with ink (a gap of `gap` blank rows or more separates two bands), each
// with the columns its ink spans.
QList<QRect> inkBands(const QImage& image, int gap = 4);

// The label against the golden image `name`.png: equal but for at most `tolerance` of the dots.
// NORIX_UPDATE_GOLDEN=1 writes the golden image instead. A mismatch writes both images and their
// difference where the message says.
::testing::AssertionResult matchesGolden(const QImage& image, const QString& name, double tolerance = 0.002);

// The independent renderer's image of `zpl` at the label's size, or a null image with `why` set
// when the renderer is not installed (scripts/test installs it).
QImage oracleImage(const QByteArray& zpl, QSize dots, int dpi, bool utf8, QString* why);

// The two images agree on where things stand: the same bands of ink, each within `dots` at its
// top and bottom and within `dots` plus `widthShare` of its width at its ends, and the same bars
// (the middle row of every barcode of `label`) within one dot. A mismatch writes both images and
// their difference.
::testing::AssertionResult matchesOracle(const norix::labels::preview::RenderedLabel& label,
                                         const QImage& oracle, const QString& name, int dots = 4,
                                         double widthShare = 0.08);

// Writes `ours`, `theirs` and their difference into the failures folder; returns where.
QString writeFailure(const QString& name, const QImage& ours, const QImage& theirs);

}  // namespace norix::test::preview
