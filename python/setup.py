# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the zark package: the engine's sources compiled into one extension, zark._core.

The engine is compiled from the repository's own engine/ folder (every unit in it, and the
POSIX side of its calls to the system), so the package keeps no copy of it.

    pip install --no-build-isolation ./python
"""

import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ENGINE = os.path.join(ROOT, "engine")


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(zark VERSION ([0-9.]+)", cmake.read()).group(1)


sources = [os.path.join(HERE, "src", "core.cpp")]
sources += sorted(glob.glob(os.path.join(ENGINE, "*.cpp")))
sources += sorted(glob.glob(os.path.join(ENGINE, "simd", "*.cpp")))
sources += sorted(glob.glob(os.path.join(ENGINE, "system", "*_posix.cpp")))
macros = []
# Highway's headers, where they are, give the engine its vector code, as in the tools.
if os.path.exists("/usr/include/hwy/highway.h"):
    macros.append(("ZARK_HAVE_HIGHWAY", None))

ParallelCompile("ZARK_BUILD_JOBS", default=0).install()

setup(
    name="zark",
    version=version(),
    description="River sediment station files: daily series, summary, checks and statistics",
    license="GPL-3.0-or-later",
    packages=["zark"],
    ext_modules=[
        Pybind11Extension(
            "zark._core",
            sources,
            include_dirs=[ENGINE],
            define_macros=macros,
            cxx_std=20,
            # As the tools: products and sums never fused (see engine/CMakeLists.txt).
            extra_compile_args=["-O3", "-ffp-contract=off"],
        )
    ],
    python_requires=">=3.9",
    install_requires=["numpy", "pandas"],
    zip_safe=False,
)
