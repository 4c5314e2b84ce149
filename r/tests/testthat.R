# SPDX-License-Identifier: GPL-3.0-or-later
library(testthat)
library(zark)
test_check("zark")
