% SPDX-License-Identifier: GPL-3.0-or-later
\name{station_stats}
\alias{station_stats}
\title{Sediment loads and flow indices per station, or per year}
\usage{
station_stats(paths, per_year = FALSE, year_start = 1, start = NULL, end = NULL,
              min_complete = 90, bfi_alpha = 0.925, jobs = NULL, keep_going = FALSE,
              input_format = "auto", columns = NULL, date_format = "YYYY-MM-DD",
              missing = NULL, station_id = NULL, station_name = NULL,
              decimal_separator = NULL)
}
\arguments{
  \item{paths}{files of any format the tools read, or directories for their files.}
  \item{per_year}{one row per station and year.}
  \item{year_start}{the month a year begins with (10 for a US water year); a year is named by
    the calendar year it ends in.}
  \item{start, end}{dates (\code{Date} or \code{"YYYY-MM-DD"}) that cut every series first.}
  \item{min_complete}{the share of a year's days, in percent, with a discharge and a valid or
    estimated load that makes the year complete.}
  \item{bfi_alpha}{the parameter of the Lyne-Hollick baseflow filter.}
  \item{jobs, keep_going}{as for \code{\link{summary_table}}.}
  \item{input_format, columns, date_format, missing, station_id, station_name,
    decimal_separator}{as for \code{\link{read_station}}.}
}
\value{
zark-stats' table: LOADEST's rating-curve loads (minimum-variance unbiased and adjusted
maximum-likelihood estimates with their standard errors, Duan's smearing), observed and
filled loads, annual loads of complete years, specific sediment yield, flow quantiles, mean
annual n-day minima and baseflow indices, with zark-stats' column names and units.
}
\examples{
\dontrun{
station_stats("examples/stations", per_year = TRUE, year_start = 10)
}
}
