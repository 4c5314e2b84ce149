# SPDX-License-Identifier: GPL-3.0-or-later
# The zark package against the command-line tools' expected results and on every format.

root <- normalizePath(Sys.getenv("ZARK_ROOT", file.path(getwd(), "..", "..", "..")))
expected_table <- function(name) {
  read.csv(file.path(root, "examples", "expected", name),
           colClasses = c(station_id = "character"), stringsAsFactors = FALSE)
}
at_root <- function(code) {
  old <- setwd(root)
  on.exit(setwd(old))
  code
}
formats <- file.path(root, "tests", "data", "formats")
same_table <- function(table, name) {
  attr(table, "failures") <- NULL
  expect_equal(table, expected_table(name), tolerance = 0)
}

test_that("the tables are the command-line tools' results", {
  at_root({
    same_table(summary_table("examples/stations", decimal_separator = "."), "zark.csv")
    same_table(check_stations("examples/stations")$table, "check.csv")
    same_table(check_stations("examples/stations", per_year = TRUE)$table,
               "check-per-year.csv")
    same_table(station_stats("examples/stations"), "stats.csv")
    same_table(station_stats("examples/stations", per_year = TRUE, jobs = 3),
               "stats-per-year.csv")
  })
})

test_that("the same station in every format has the same days", {
  station <- read_station(file.path(formats, "station.txt"))
  expect_s3_class(station$date, "Date")
  expect_equal(format(station$date[1]), "2001-09-28")
  expect_equal(nrow(station), 7)
  expect_true(all(is.na(station[6, c("q_m3s", "c_mg_l", "l_t_d")])))
  expect_equal(attr(station, "station_id"), "01234567")
  csv <- read_station(file.path(formats, "daily.csv"), decimal_separator = ",",
                      date_format = "DD.MM.YYYY", columns = list(date = "Datum", q = "Abfluss"),
                      missing = -999, station_id = "01234567")
  rdb <- read_station(file.path(formats, "daily.rdb"))
  grdc <- read_station(file.path(formats, "grdc.txt"))
  for (other in list(csv, rdb, grdc)) expect_identical(other$q_m3s, station$q_m3s)
  for (column in names(station)) expect_identical(rdb[[column]], station[[column]])
  expect_equal(as.character(rdb$q_code), c("A", "A", "Ice", "A", "A", NA, "A"))
  expect_equal(attr(grdc, "format"), "grdc")
  expect_equal(attr(grdc, "area_km2"), 712.73)
})

test_that("failures are conditions, or collected with keep_going", {
  bad <- tempfile(fileext = ".csv")
  writeLines(c("date,q", "2001-01-01,1", "2001-01-02,x"), bad)
  notes <- tempfile(fileext = ".txt")
  writeLines(c("name,value", "x,1"), notes)
  failure <- tryCatch(read_station(bad), zark_station_error = function(e) e)
  expect_s3_class(failure, "zark_station_error")
  expect_equal(failure$line, 3L)
  expect_equal(failure$reason, "Q \"x\" is not a number")
  expect_equal(conditionMessage(failure), paste0(bad, ":3: Q \"x\" is not a number"))
  expect_error(station_stats(c(notes, file.path(formats, "grdc.txt"))),
               class = "zark_station_error")
  table <- station_stats(c(bad, notes, file.path(formats, "grdc.txt")), keep_going = TRUE)
  expect_equal(table$station_id, "01234567")
  expect_equal(vapply(attr(table, "failures"), conditionMessage, ""),
               c(paste0(bad, ":3: Q \"x\" is not a number"),
                 paste0(notes, ": no station file, CSV, RDB or GRDC header")))
  checked <- check_stations(c(notes, file.path(formats, "daily.rdb")), keep_going = TRUE)
  expect_equal(nrow(checked$table), 1)
  expect_equal(checked$warnings$kind, c("qualifier", "qualifier", "value-code", "date-gap"))
  expect_error(station_stats(formats, input_format = "xls"), "--input-format")
})

test_that("water years and periods", {
  at_root({
    years <- station_stats("examples/stations", per_year = TRUE, year_start = 10)
    expect_equal(years$year[1:2], c(1980L, 1981L))
    cut <- station_stats("examples/stations/station_00002.txt", start = as.Date("1961-03-01"),
                         end = "1961-03-31")
    expect_equal(c(cut$first_date, cut$last_date), c("1961-03-01", "1961-03-31"))
  })
})
