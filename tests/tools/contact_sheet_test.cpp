/*
 * Checks contact sheets from layout to pixels. A layout is computed from the picture count, the
 * column limit, the cell size and the gap; its cells then say where each picture goes, and the
 * composed sheet must match both. The expected sizes are written out as sums, so a changed gap
 * rule shows up here.
 */
#include <gtest/gtest.h>

#include "tools/contact_sheet.h"

namespace {

TEST(ContactSheet, SeventyLevelsMakeTenColumnsOfSevenRows) {
  const tools::SheetLayout l = tools::sheetLayout(70, 10, 108, 192, 6);
  EXPECT_EQ(l.columns, 10);
  EXPECT_EQ(l.rows, 7);
  // One gap leads and one follows each cell: 6 + 10 * 114 = 1146 wide, 6 + 7 * 198 = 1392 high.
  EXPECT_EQ(l.width, 6 + 10 * (108 + 6));
  EXPECT_EQ(l.height, 6 + 7 * (192 + 6));
  const tools::SheetCell first = l.cell(0), eleventh = l.cell(10), last = l.cell(69);
  EXPECT_EQ(first.x, 6);
  EXPECT_EQ(first.y, 6);
  EXPECT_EQ(eleventh.x, 6);  // a new row
  EXPECT_EQ(eleventh.y, 6 + 198);
  EXPECT_EQ(last.x + last.width + 6, l.width);  // the edge gap on the right and bottom
  EXPECT_EQ(last.y + last.height + 6, l.height);
  // Neighbours in a row never overlap.
  for (int i = 0; i + 1 < 70; ++i)
    if ((i + 1) % 10) EXPECT_EQ(l.cell(i + 1).x - (l.cell(i).x + 108), 6) << i;
}

TEST(ContactSheet, FewPicturesMakeOneShortRowAndNoneAnEmptySheet) {
  const tools::SheetLayout three = tools::sheetLayout(3, 10, 20, 30, 2);
  EXPECT_EQ(three.columns, 3);
  EXPECT_EQ(three.rows, 1);
  EXPECT_EQ(three.width, 2 + 3 * 22);
  const tools::SheetLayout eleven = tools::sheetLayout(11, 10, 20, 30, 2);
  EXPECT_EQ(eleven.rows, 2);
  const tools::SheetLayout none = tools::sheetLayout(0, 10, 20, 30, 2);
  // The product is zero whichever of the two counts is zero.
  EXPECT_EQ(none.columns * none.rows, 0);
}

TEST(ContactSheet, ShrinkingAveragesAndLabelsStayInTheirCell) {
  rf::Image src;
  src.width = 2, src.height = 2;
  // Two black and two grey pixels: (0 + 200 + 200 + 0) / 4 = 100.
  src.rgba = {0, 0, 0, 255, 200, 200, 200, 255, 200, 200, 200, 255, 0, 0, 0, 255};
  const rf::Image one = tools::resample(src, 1, 1);
  EXPECT_EQ(one.pixel(0, 0)[0], 100);

  const tools::SheetLayout l = tools::sheetLayout(2, 2, 40, 60, 4);
  rf::Image white;
  white.width = 80, white.height = 120;
  white.rgba.assign(80 * 120 * 4, 255);
  const rf::Image sheet = tools::composeSheet(l, {white, white}, {1, 2}, {7, 3});
  ASSERT_EQ(sheet.width, l.width);
  ASSERT_EQ(sheet.height, l.height);
  // Gaps keep the backdrop; the label's dark box sits inside the cell's top-left corner.
  EXPECT_EQ(sheet.pixel(1, 1)[0], 40);
  // Darker than the backdrop's 40, so this is the label's box and neither the gap nor the white
  // picture.
  EXPECT_LT(sheet.pixel(l.cell(1).x + 3, l.cell(1).y + 3)[0], 40);
  EXPECT_EQ(sheet.pixel(l.cell(1).x + 30, l.cell(1).y + 30)[0], 255);
}

}  // namespace
