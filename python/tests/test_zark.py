# SPDX-License-Identifier: GPL-3.0-or-later
"""The zark package against the command-line tools' expected results and on every format."""

import os
import pathlib

import numpy as np
import pandas as pd
import pytest

import zark

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXPECTED = ROOT / "examples" / "expected"
FORMATS = ROOT / "tests" / "data" / "formats"
CSV_OPTIONS = dict(
    decimal_separator=",",
    date_format="DD.MM.YYYY",
    columns={"date": "Datum", "q": "Abfluss"},
    missing=[-999],
    station_id="01234567",
)


@pytest.fixture
def at_root(monkeypatch):
    """Runs in the repository's root, so that paths read as the expected tables give them."""
    monkeypatch.chdir(ROOT)


def expected(name):
    """A committed table as pandas reads the tools' CSV: every double to the last bit."""
    return pd.read_csv(
        EXPECTED / name, float_precision="round_trip", dtype={"station_id": str}, keep_default_na=True
    )


@pytest.mark.parametrize(
    "make, name",
    [
        (lambda: zark.summary("examples/stations", decimal_separator="."), "zark.csv"),
        (lambda: zark.check("examples/stations")[0], "check.csv"),
        (lambda: zark.check("examples/stations", per_year=True)[0], "check-per-year.csv"),
        (lambda: zark.stats("examples/stations"), "stats.csv"),
        (lambda: zark.stats("examples/stations", per_year=True, jobs=3), "stats-per-year.csv"),
    ],
)
def test_tables_are_the_command_line_tools_results(at_root, make, name):
    table = make()
    pd.testing.assert_frame_equal(table, expected(name), check_exact=True)


def test_the_same_station_in_every_format_has_the_same_days():
    station = zark.read(FORMATS / "station.txt")
    assert station.index.name == "date"
    assert isinstance(station.index, pd.DatetimeIndex)
    assert str(station.index[0].date()) == "2001-09-28" and len(station) == 7
    # A day without a line is a row without values.
    assert station.loc["2001-10-03"].isna().all()
    assert station.attrs["station_id"] == "01234567" and station.attrs["format"] == "station"
    frames = {
        "csv": zark.read(FORMATS / "daily.csv", **CSV_OPTIONS),
        "rdb": zark.read(FORMATS / "daily.rdb"),
        "grdc": zark.read(str(FORMATS / "grdc.txt")),
    }
    for form, frame in frames.items():
        assert frame.attrs["format"] == form
        pd.testing.assert_series_equal(frame["q_m3s"], station["q_m3s"], check_exact=True)
    pd.testing.assert_frame_equal(
        frames["rdb"][["q_m3s", "c_mg_l", "l_t_d"]], station, check_exact=True
    )
    # The RDB file's qualifiers and codes, one categorical column a value.
    rdb = frames["rdb"]
    assert list(rdb["q_code"].astype(object).fillna("")) == ["A", "A", "Ice", "A", "A", "", "A"]
    assert rdb["c_code"].dtype == "category" and rdb["c_code"].iloc[0] == "A:e"
    assert frames["grdc"].attrs["area_km2"] == pytest.approx(712.73)
    assert "q_code" not in station.columns


def test_several_sites_and_old_dates(tmp_path):
    rdb = tmp_path / "two.rdb"
    rdb.write_text(
        "agency_cd\tsite_no\tdatetime\t1_00060_00003\t1_00060_00003_cd\n5s\t15s\t20d\t14n\t10s\n"
        "USGS\t01\t2001-01-01\t10\tA\nUSGS\t02\t2001-01-01\t20\tP\n"
    )
    with pytest.raises(ValueError, match="holds 2 stations"):
        zark.read(rdb)
    assert zark.read(rdb, site="02")["q_m3s"].iloc[0] == pytest.approx(20 * 0.028316846592)
    assert [frame.attrs["station_id"] for frame in zark.read_all(rdb)] == ["01", "02"]
    old = tmp_path / "old.csv"
    old.write_text("date,q\n1500-01-01,1\n1500-01-03,3\n")
    frame = zark.read(old)
    assert isinstance(frame.index, pd.PeriodIndex) and len(frame) == 3
    assert np.isnan(frame["q_m3s"].iloc[1])


def test_failures_raise_or_are_collected(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("date,q\n2001-01-01,1\n2001-01-02,x\n")
    notes = tmp_path / "notes.txt"
    notes.write_text("name,value\nx,1\n")
    with pytest.raises(zark.StationFileError) as raised:
        zark.read(bad)
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.path, error.line, error.reason) == (str(bad), 3, 'Q "x" is not a number')
    assert str(error) == f'{bad}:3: Q "x" is not a number'
    with pytest.raises(zark.StationFileError, match="no station file, CSV, RDB or GRDC header"):
        zark.stats([notes, FORMATS / "grdc.txt"])
    table = zark.stats([bad, notes, FORMATS / "grdc.txt"], keep_going=True)
    assert list(table["station_id"]) == ["01234567"]
    assert [str(failure) for failure in table.attrs["failures"]] == [
        f'{bad}:3: Q "x" is not a number',
        f"{notes}: no station file, CSV, RDB or GRDC header",
    ]
    # The checks go through every file too; their warnings come as a table.
    checked, warnings = zark.check([notes, FORMATS / "daily.rdb"], keep_going=True)
    assert len(checked) == 1 and len(checked.attrs["failures"]) == 1
    assert list(warnings.columns) == ["file", "line", "kind", "message"]
    assert list(warnings["kind"]) == ["qualifier", "qualifier", "value-code", "date-gap"]
    assert warnings["line"].dtype == np.int64
    with pytest.raises(ValueError, match="--input-format"):
        zark.stats(FORMATS, input_format="xls")
    with pytest.raises(ValueError, match="start comes after end"):
        zark.stats(FORMATS, start="2002-01-01", end="2001-01-01")


def test_periods_water_years_and_directories(at_root):
    whole = zark.stats("examples/stations", per_year=True, year_start=10)
    assert whole["year"].tolist()[:2] == [1980, 1981]  # a water year is named by its end
    cut = zark.stats(
        ["examples/stations/station_00002.txt"], start=pd.Timestamp("1961-03-01"), end="1961-03-31"
    )
    assert cut["first_date"].tolist() == ["1961-03-01"] and cut["last_date"].tolist() == ["1961-03-31"]
    # A directory stands for its files; the tools' own tables in it are left out.
    assert len(zark.summary(os.path.join("examples", "stations"), jobs=1)) == 4
