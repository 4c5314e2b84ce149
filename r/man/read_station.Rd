% SPDX-License-Identifier: GPL-3.0-or-later
\name{read_station}
\alias{read_station}
\title{The daily values of a station file, or a file of another format}
\usage{
read_station(path, site = NULL, input_format = "auto", columns = NULL,
             date_format = "YYYY-MM-DD", missing = NULL, station_id = NULL,
             station_name = NULL, decimal_separator = NULL)
}
\arguments{
  \item{path}{a ZARK station file, a delimited table, a USGS RDB or a GRDC daily file.}
  \item{site}{the site to read of an RDB file that holds several.}
  \item{input_format}{\code{"auto"} (recognised from the first bytes), \code{"station"},
    \code{"csv"}, \code{"rdb"} or \code{"grdc"}.}
  \item{columns}{delimited tables: column names in place of the usual ones, as a named list or
    vector (\code{list(date = "Datum", q = "Abfluss")}) or a text \code{"date=Datum,q=Abfluss"}.}
  \item{date_format}{delimited tables: \code{"YYYY-MM-DD"}, \code{"DD.MM.YYYY"},
    \code{"DD-MM-YYYY"} or \code{"MM/DD/YYYY"}.}
  \item{missing}{delimited tables: numbers that mark a missing value.}
  \item{station_id, station_name}{delimited tables: the station's identifier and name
    (default: the file's name).}
  \item{decimal_separator}{\code{"."} or \code{","}; default: the regional settings'.}
}
\value{
A data frame with one row a day from the first to the last date (a day without a line has
\code{NA} values): \code{date} (class \code{Date}), \code{q_m3s}, \code{c_mg_l} and
\code{l_t_d}, and the source's codes as factors (\code{q_code}, \code{c_code},
\code{l_code}) where it has them. The station's header is in the attributes \code{name},
\code{station_id}, \code{area_km2}, \code{lat}, \code{lon}, \code{format} and \code{path}.
}
\details{
A file that cannot be read signals a condition of class \code{zark_station_error} with the
fields \code{path}, \code{line} (0 when no single line is at fault) and \code{reason}; its
message is the tools' \code{PATH:LINE: reason}.
}
\examples{
\dontrun{
days <- read_station("examples/stations/station_00001.txt")
mean(days$q_m3s, na.rm = TRUE)
}
}
