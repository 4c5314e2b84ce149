% SPDX-License-Identifier: GPL-3.0-or-later
\name{check_stations}
\alias{check_stations}
\title{The checks of station files: completeness and warnings}
\usage{
check_stations(paths, per_year = FALSE, jobs = NULL, keep_going = FALSE,
               input_format = "auto", columns = NULL, date_format = "YYYY-MM-DD",
               missing = NULL, station_id = NULL, station_name = NULL,
               decimal_separator = NULL)
}
\arguments{
  \item{paths}{files of any format the tools read, or directories for their files.}
  \item{per_year}{one row per station and calendar year.}
  \item{jobs, keep_going}{as for \code{\link{summary_table}}.}
  \item{input_format, columns, date_format, missing, station_id, station_name,
    decimal_separator}{as for \code{\link{read_station}}.}
}
\value{
A list of \code{table}, zark-check's completeness table, and \code{warnings}, a data frame
of \code{file}, \code{line}, \code{kind} and \code{message}, in file and line order.
}
