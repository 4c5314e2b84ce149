// SPDX-License-Identifier: GPL-3.0-or-later
// The tables made in memory for the packages, read back into typed columns.

#include "table_runs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zark {
namespace {

TEST(TableRuns, ColumnsKeepEveryCellOfTheCsv) {
  const std::vector<TableColumn> columns = ColumnsOfCsv(
      "file,station_id,days,mean,first_date,note\r\n"
      "\"a, b.txt\",007,3,1.5,2001-01-01,\"say \"\"hi\"\"\"\r\n"
      "c.txt,8,4,,,\r\n");
  ASSERT_EQ(columns.size(), 6u);
  EXPECT_EQ(columns[0].kind, TableColumn::Kind::kText);
  EXPECT_EQ(columns[0].texts, (std::vector<std::string>{"a, b.txt", "c.txt"}));
  // An identifier stays text with its zeros.
  EXPECT_EQ(columns[1].kind, TableColumn::Kind::kText);
  EXPECT_EQ(columns[1].texts[0], "007");
  EXPECT_EQ(columns[2].kind, TableColumn::Kind::kWhole);
  EXPECT_EQ(columns[2].numbers, (std::vector<double>{3, 4}));
  EXPECT_EQ(columns[3].kind, TableColumn::Kind::kNumber);
  EXPECT_EQ(columns[3].numbers[0], 1.5);
  EXPECT_TRUE(std::isnan(columns[3].numbers[1]));
  EXPECT_EQ(columns[4].kind, TableColumn::Kind::kText);
  EXPECT_EQ(columns[4].present, (std::vector<bool>{true, false}));
  EXPECT_EQ(columns[5].texts[0], "say \"hi\"");
  // A header alone is a table without rows.
  const std::vector<TableColumn> empty = ColumnsOfCsv("file,days\r\n");
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_TRUE(empty[1].numbers.empty());
}

}  // namespace
}  // namespace zark
