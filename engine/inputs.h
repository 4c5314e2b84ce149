// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calculation_run.h"

#include <string>
#include <vector>

namespace zark {

/// The station files that the paths stand for, in order: a file stands for itself; a
/// directory for its files in name order, of which the files the tools wrote are left out when
/// they are read (own_files.h), and the temporary files of interrupted runs at once. A directory
/// that cannot be listed is an input that fails.
std::vector<SummaryInput> ExpandPaths(const std::vector<std::string>& paths);

}  // namespace zark
