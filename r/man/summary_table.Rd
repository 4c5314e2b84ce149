% SPDX-License-Identifier: GPL-3.0-or-later
\name{summary_table}
\alias{summary_table}
\title{The summary table of station files}
\usage{
summary_table(paths, jobs = NULL, keep_going = FALSE, decimal_separator = NULL)
}
\arguments{
  \item{paths}{station files, or directories for their files (the tools' own outputs in them
    are left out).}
  \item{jobs}{files read at once; default: the number of cores. The table is the same for any.}
  \item{keep_going}{collect the failures in \code{attr(table, "failures")} instead of signalling
    the first.}
  \item{decimal_separator}{the one the files' latitudes and longitudes are written with.}
}
\value{
zark-summary's CSV table: one row a station, its 59 columns with the same names, units and
empty cells (\code{NA}) as the CSV, the statistics of the values as written in double
precision.
}
\seealso{\code{\link{read_station}} for the failures' conditions.}
