# SPDX-License-Identifier: GPL-3.0-or-later
"""River sediment station files as pandas DataFrames.

Every result of the zark tools one call away: the daily values of a file of any format the
tools read (ZARK station files, delimited tables, USGS RDB, GRDC), and the tables of
zark-summary (its CSV), zark-check and zark-stats, with the same column names, units and
empty cells (NaN) as their CSV files. The work runs in the zark engine, with Python's lock
released and files on several threads (``jobs``).

>>> import zark
>>> days = zark.read("examples/stations/station_00001.txt")
>>> days["q_m3s"].mean()
>>> table = zark.stats("examples/stations", per_year=True)
"""

import os

import numpy as np
import pandas as pd

from . import _core

__all__ = ["StationFileError", "read", "read_all", "summary", "check", "stats"]


class StationFileError(ValueError):
    """A file that cannot be read.

    ``path``, ``line`` (from 1; 0 when no single line is at fault) and ``reason``; its text is
    the tools' ``PATH:LINE: reason`` (``PATH: reason`` without a line).
    """

    def __init__(self, path, line, reason):
        self.path = path
        self.line = line
        self.reason = reason
        super().__init__(f"{path}:{line}: {reason}" if line > 0 else f"{path}: {reason}")


def _paths(paths):
    """One path or several (str or os.PathLike) as a list of texts."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        paths = [paths]
    return [os.fsdecode(path) for path in paths]


def _jobs(jobs):
    """Files read at once: the number of cores unless given."""
    if jobs is None:
        return os.cpu_count() or 1
    if int(jobs) < 1:
        raise ValueError("jobs must be 1 or more")
    return int(jobs)


def _input_options(input_format, columns, date_format, missing, station_id, station_name):
    """The input options as the tools take them (``--columns date=Datum,q=Abfluss``)."""
    if isinstance(columns, dict):
        columns = ",".join(f"{key}={name}" for key, name in columns.items())
    if missing is not None and not isinstance(missing, str):
        missing = ",".join(repr(float(value)) for value in missing)
    return {
        "input_format": input_format,
        "columns": columns,
        "date_format": date_format,
        "missing": missing,
        "station_id": station_id,
        "station_name": station_name,
    }


def _separator(decimal_separator):
    """The decimal separator as the engine takes it: empty for the regional settings' one."""
    return "" if decimal_separator is None else decimal_separator


def _failures(found, keep_going):
    """The failures of a run as StationFileError: raised (the first) unless ``keep_going``."""
    failures = [StationFileError(*failure) for failure in found]
    if failures and not keep_going:
        raise failures[0]
    return failures


def _table(result, keep_going):
    """A table's columns from the engine as a DataFrame, its failures in ``attrs``."""
    failures = _failures(result["failures"], keep_going)
    table = pd.DataFrame(dict(zip(result["names"], result["columns"])), columns=result["names"])
    table.attrs["failures"] = failures
    return table


def _frame(record, path):
    """One station's day-by-day series as a DataFrame indexed by date."""
    days = len(record["q"])
    first = np.datetime64("1970-01-01", "D") + np.timedelta64(record["first_day"], "D")
    try:
        index = pd.DatetimeIndex(
            pd.date_range(pd.Timestamp(first), periods=days, freq="D"), name="date"
        )
    except (OverflowError, pd.errors.OutOfBoundsDatetime):
        # Days beyond what pandas' nanosecond dates hold (1677 to 2262) keep a daily period.
        index = pd.period_range(pd.Period(str(first), freq="D"), periods=days, freq="D", name="date")
    frame = pd.DataFrame({"q_m3s": record["q"], "c_mg_l": record["c"], "l_t_d": record["l"]}, index=index)
    if record["day_codes"] is not None:
        codes = record["codes"]
        for which, name in enumerate(("q_code", "c_code", "l_code")):
            texts = [code[which] for code in codes]
            categories = sorted({text for text in texts if text})
            if not categories:
                continue
            place = {text: k for k, text in enumerate(categories)}
            lookup = np.array([place.get(text, -1) for text in texts], dtype=np.int64)
            frame[name] = pd.Categorical.from_codes(lookup[record["day_codes"]], categories)
    for key in ("name", "station_id", "area_km2", "lat", "lon", "format"):
        frame.attrs[key] = record[key]
    frame.attrs["path"] = path
    return frame


def read_all(
    path,
    *,
    input_format="auto",
    columns=None,
    date_format="YYYY-MM-DD",
    missing=None,
    station_id=None,
    station_name=None,
    decimal_separator=None,
):
    """The daily series of every station in a file, as a list of DataFrames (see ``read``).

    An RDB file may hold several sites; every other format holds one station.
    """
    text = os.fsdecode(path)
    result = _core.read(
        text,
        _input_options(input_format, columns, date_format, missing, station_id, station_name),
        _separator(decimal_separator),
    )
    _failures([result["failure"]] if result["failure"] else [], False)
    return [_frame(record, text) for record in result["records"]]


def read(path, site=None, **options):
    """The daily values of a station file, or a file of another format, as a DataFrame.

    One row a day from the first to the last date (a day without a line has NaN values),
    indexed by date (``DatetimeIndex`` named ``date``; a daily ``PeriodIndex`` for a record
    beyond the years 1677 to 2262, which pandas' dates cannot hold), with ``q_m3s``,
    ``c_mg_l`` and ``l_t_d`` (NaN for missing) and the source's codes where it has them
    (``q_code``, ``c_code``, ``l_code``, categorical). The station's header is in
    ``df.attrs``: ``name``, ``station_id``, ``area_km2``, ``lat``, ``lon``, ``format`` and
    ``path``. ``site`` picks one site of an RDB file of several.

    Options as the tools take them: ``input_format`` (auto, station, csv, rdb, grdc);
    for delimited tables ``columns`` (a dict or ``"date=Datum,q=Abfluss"``), ``date_format``,
    ``missing`` (numbers that mark a missing value), ``station_id``, ``station_name``;
    ``decimal_separator`` ("." or ","; default: the regional settings').

    Raises StationFileError for a file that cannot be read.
    """
    frames = read_all(path, **options)
    if site is not None:
        chosen = [frame for frame in frames if frame.attrs["station_id"] == str(site)]
        if not chosen:
            raise KeyError(f"{os.fsdecode(path)}: no site {site}")
        return chosen[0]
    if len(frames) != 1:
        sites = ", ".join(frame.attrs["station_id"] for frame in frames)
        raise ValueError(f"{os.fsdecode(path)} holds {len(frames)} stations ({sites}): give site=")
    return frames[0]


def summary(paths, jobs=None, keep_going=False, decimal_separator=None):
    """zark-summary's CSV table of station files: one row a station, its 59 columns.

    The double-precision values of the CSV (not the ``;`` file's rounded ones). Paths may be
    directories (their station files, the tools' own outputs left out). Raises
    StationFileError for the first file that cannot be read; with ``keep_going`` the failures
    are collected in ``table.attrs["failures"]`` instead.
    """
    result = _core.summary(_paths(paths), _jobs(jobs), keep_going, _separator(decimal_separator))
    return _table(result, keep_going)


def check(
    paths,
    per_year=False,
    jobs=None,
    keep_going=False,
    input_format="auto",
    columns=None,
    date_format="YYYY-MM-DD",
    missing=None,
    station_id=None,
    station_name=None,
    decimal_separator=None,
):
    """zark-check's completeness table and its warnings, as ``(table, warnings)``.

    ``warnings`` has the columns ``file``, ``line``, ``kind`` and ``message``, in file and
    line order. ``per_year`` gives a row per station and calendar year. Failures as for
    ``summary``.
    """
    result = _core.check(
        _paths(paths),
        per_year,
        _jobs(jobs),
        _input_options(input_format, columns, date_format, missing, station_id, station_name),
        _separator(decimal_separator),
    )
    table = _table(result, keep_going)
    warnings = pd.DataFrame(result["warnings"], columns=["file", "line", "kind", "message"])
    warnings["line"] = warnings["line"].astype(np.int64)
    return table, warnings


def stats(
    paths,
    per_year=False,
    year_start=1,
    start=None,
    end=None,
    min_complete=90,
    bfi_alpha=0.925,
    jobs=None,
    keep_going=False,
    input_format="auto",
    columns=None,
    date_format="YYYY-MM-DD",
    missing=None,
    station_id=None,
    station_name=None,
    decimal_separator=None,
):
    """zark-stats' table: sediment loads and flow indices per station (or per year).

    ``year_start`` is the month a year begins with (10 for a US water year; a year is named
    by the calendar year it ends in); ``start`` and ``end`` (ISO dates, or anything with
    ``isoformat()``) cut every series first; ``min_complete`` is the share of a year's days in
    percent that makes it complete; ``bfi_alpha`` the Lyne-Hollick filter's parameter.
    Columns, units and definitions as zark-stats (see the README). Failures as for
    ``summary``.
    """

    def iso(day):
        """A date, or a text of one, as YYYY-MM-DD."""
        return None if day is None else (day.isoformat()[:10] if hasattr(day, "isoformat") else str(day))

    result = _core.stats(
        _paths(paths),
        per_year,
        int(year_start),
        iso(start),
        iso(end),
        float(min_complete),
        float(bfi_alpha),
        _jobs(jobs),
        keep_going,
        _input_options(input_format, columns, date_format, missing, station_id, station_name),
        _separator(decimal_separator),
    )
    return _table(result, keep_going)
