// The plug-in's images by id and the surfaces that copy from them.

#include <QImage>
#include <QPainter>

#include "nvr/controls/surfaces.h"
#include "tests/ui/gui_test.h"

#include <gtest/gtest.h>

namespace surfaces_test {

using nvr::CBitmapDC;
using nvr::CMyBitmap;

TEST(NvrImages, TheWindowsImagesExistInTheirSizes) {
    guitest::App();
    struct Row {
        int id;
        QSize size;
    };
    // EXPECT rather than ASSERT lets the loop go on after a wrong size, and the printed id names
    // the row that failed.
    const Row rows[] = {
        {1009, {19, 17}},  {1074, {19, 17}},  {1010, {19, 17}},  {1017, {120, 30}}, {1018, {120, 30}},
        {1019, {120, 30}}, {1020, {120, 30}}, {1021, {120, 30}}, {1022, {120, 30}}, {1062, {120, 30}},
        {1063, {120, 30}}, {1064, {120, 30}}, {1026, {110, 24}}, {1027, {110, 24}}, {1028, {90, 24}},
        {1029, {90, 24}},  {1076, {90, 24}},  {1077, {90, 24}},  {1097, {110, 26}}, {1098, {110, 26}},
        {1101, {16, 16}},  {1102, {16, 16}},  {1003, {8, 23}},   {1004, {48, 16}},  {1113, {48, 16}},
        {1115, {48, 16}},
    };
    for (const Row& row : rows) {
        const CMyBitmap bitmap(row.id);
        EXPECT_EQ(QSize(bitmap.Width(), bitmap.Height()), row.size) << row.id;
    }
    // Each state of a button has an image of its own.
    EXPECT_NE(CMyBitmap(1009).Pixmap().toImage(), CMyBitmap(1074).Pixmap().toImage());
    EXPECT_NE(CMyBitmap(1009).Pixmap().toImage(), CMyBitmap(1010).Pixmap().toImage());
}

TEST(NvrImages, AnIdWithoutImageIsEmptyAndCopyingFromItDrawsNothing) {
    guitest::App();
    const CMyBitmap missing(4711);
    EXPECT_EQ(missing.Width(), 0);
    EXPECT_EQ(missing.Height(), 0);
    const CBitmapDC empty(4711);
    EXPECT_TRUE(empty.IsEmpty());

    QImage target(40, 30, QImage::Format_RGB32);
    target.fill(Qt::green);
    // QImage shares its pixels until one copy is written to, so painting on target detaches it and
    // before stays plain green.
    const QImage before = target;
    {
        // The painter lives in a block of its own, so it has finished with target before the
        // images are compared.
        QPainter painter(&target);
        empty.CopyTo(painter, 0, 0, 40, 30);
        empty.StretchTo(painter, QRect(0, 0, 40, 30), QRect(0, 0, 8, 8));
    }
    EXPECT_EQ(target, before);

    // A real one copies exactly its pixels.
    const CBitmapDC close(1009);
    {
        QPainter painter(&target);
        close.CopyTo(painter, 3, 2, close.Width(), close.Height());
    }
    // Target still equalled before up to this copy, so a difference can only come from it.
    EXPECT_NE(target, before);
    EXPECT_EQ(target.pixel(0, 0), before.pixel(0, 0));
    // The image is 19 by 17 pixels and drawn at (3, 2), so it covers x 3 to 21 and y 2 to 18; (22,
    // 19) is the first pixel past its lower right corner.
    EXPECT_EQ(target.pixel(3 + 19, 2 + 17), before.pixel(0, 0)) << "nothing beyond the image";
}

}  // namespace surfaces_test
