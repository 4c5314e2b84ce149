# SPDX-License-Identifier: GPL-3.0-or-later
# The zark engine's results as data frames, and its failures as conditions.

station_error <- function(failure) {
  text <- if (failure$line > 0) {
    sprintf("%s:%d: %s", failure$path, as.integer(failure$line), failure$reason)
  } else {
    sprintf("%s: %s", failure$path, failure$reason)
  }
  structure(
    class = c("zark_station_error", "error", "condition"),
    list(message = text, call = NULL, path = failure$path, line = as.integer(failure$line),
         reason = failure$reason)
  )
}

failures_of <- function(found, keep_going) {
  failures <- lapply(found, station_error)
  if (length(failures) > 0 && !keep_going) stop(failures[[1]])
  failures
}

as_table <- function(result, keep_going) {
  failures <- failures_of(result$failures, keep_going)
  table <- as.data.frame(result$columns, stringsAsFactors = FALSE, optional = TRUE)
  attr(table, "failures") <- failures
  table
}

input_options <- function(input_format, columns, date_format, missing, station_id,
                          station_name) {
  if (is.list(columns) || (is.character(columns) && !is.null(names(columns)))) {
    columns <- paste(names(columns), unlist(columns), sep = "=", collapse = ",")
  }
  if (!is.null(missing) && !is.character(missing)) {
    missing <- paste(format(as.numeric(missing), digits = 17, scientific = FALSE,
                            trim = TRUE), collapse = ",")
  }
  list(input_format = input_format, columns = columns, date_format = date_format,
       missing = missing, station_id = station_id, station_name = station_name)
}

separator <- function(decimal_separator) {
  if (is.null(decimal_separator)) "" else decimal_separator
}

default_jobs <- function(jobs) {
  if (is.null(jobs)) jobs <- max(1L, parallel::detectCores(), na.rm = TRUE)
  as.integer(jobs)
}

paths_of <- function(paths) path.expand(as.character(paths))

station_frame <- function(record, path) {
  days <- length(record$q)
  frame <- data.frame(
    date = as.Date(record$first_day + seq_len(days) - 1, origin = "1970-01-01"),
    q_m3s = record$q, c_mg_l = record$c, l_t_d = record$l
  )
  code_names <- c("q_code", "c_code", "l_code")
  for (which in seq_along(code_names)) {
    codes <- record$codes[[which]]
    if (!is.null(codes)) frame[[code_names[which]]] <- factor(codes)
  }
  for (key in c("name", "station_id", "area_km2", "lat", "lon", "format")) {
    attr(frame, key) <- record[[key]]
  }
  attr(frame, "path") <- path
  frame
}

read_station <- function(path, site = NULL, input_format = "auto", columns = NULL,
                         date_format = "YYYY-MM-DD", missing = NULL, station_id = NULL,
                         station_name = NULL, decimal_separator = NULL) {
  path <- path.expand(as.character(path))
  result <- zark_read(
    path, input_options(input_format, columns, date_format, missing, station_id,
                        station_name),
    separator(decimal_separator)
  )
  failures_of(result$failures, FALSE)
  frames <- lapply(result$records, station_frame, path = path)
  if (!is.null(site)) {
    chosen <- Filter(function(frame) identical(attr(frame, "station_id"), as.character(site)),
                     frames)
    if (length(chosen) == 0) stop(sprintf("%s: no site %s", path, site))
    return(chosen[[1]])
  }
  if (length(frames) != 1) {
    ids <- vapply(frames, function(frame) attr(frame, "station_id"), "")
    stop(sprintf("%s holds %d stations (%s): give site =", path, length(frames),
                 paste(ids, collapse = ", ")))
  }
  frames[[1]]
}

summary_table <- function(paths, jobs = NULL, keep_going = FALSE, decimal_separator = NULL) {
  as_table(zark_summary(paths_of(paths), default_jobs(jobs), keep_going,
                        separator(decimal_separator)), keep_going)
}

check_stations <- function(paths, per_year = FALSE, jobs = NULL, keep_going = FALSE,
                           input_format = "auto", columns = NULL, date_format = "YYYY-MM-DD",
                           missing = NULL, station_id = NULL, station_name = NULL,
                           decimal_separator = NULL) {
  result <- zark_check(
    paths_of(paths), per_year, default_jobs(jobs),
    input_options(input_format, columns, date_format, missing, station_id, station_name),
    separator(decimal_separator)
  )
  warnings <- as.data.frame(result$warnings, stringsAsFactors = FALSE)
  warnings$line <- as.integer(warnings$line)
  list(table = as_table(result, keep_going), warnings = warnings)
}

station_stats <- function(paths, per_year = FALSE, year_start = 1, start = NULL, end = NULL,
                          min_complete = 90, bfi_alpha = 0.925, jobs = NULL,
                          keep_going = FALSE, input_format = "auto", columns = NULL,
                          date_format = "YYYY-MM-DD", missing = NULL, station_id = NULL,
                          station_name = NULL, decimal_separator = NULL) {
  day <- function(value) if (is.null(value)) "" else format(as.Date(value), "%Y-%m-%d")
  as_table(zark_stats(
    paths_of(paths), per_year, as.integer(year_start), day(start), day(end),
    as.numeric(min_complete), as.numeric(bfi_alpha), default_jobs(jobs), keep_going,
    input_options(input_format, columns, date_format, missing, station_id, station_name),
    separator(decimal_separator)
  ), keep_going)
}
