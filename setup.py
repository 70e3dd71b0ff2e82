"""Builds the module starveling for pip: the game's sources and the binding in one extension."""

import glob
import os
import re

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup
from setuptools.command.build_py import build_py

# One version for the game and the module: the one CMakeLists.txt gives.
with open("CMakeLists.txt", encoding="utf-8") as cmake:
    VERSION = re.search(r"project\(starveling VERSION ([0-9.]+)", cmake.read()).group(1)

# The floors without the terminal front: a module reads no terminal, so it needs no libedit.
extension = Pybind11Extension(
    "starveling._game",
    sorted(glob.glob("python/*.cpp"))
    + sorted(path for path in glob.glob("src/*/*.cpp") if not path.startswith("src/terminal/")),
    include_dirs=["src"],
    cxx_std=20,
    # The game's arithmetic is exact to the last bit, as in the CMake build.
    extra_compile_args=["-ffp-contract=off"],
)


class build_py_with_version(build_py):
    """The package's files, and starveling/_version.py made from its template as CMake makes it."""

    def run(self):
        super().run()
        with open("python/starveling/_version.py.in", encoding="utf-8") as template:
            text = template.read().replace("@PROJECT_VERSION@", VERSION)
        with open(os.path.join(self.build_lib, "starveling", "_version.py"), "w",
                  encoding="utf-8") as made:
            made.write(text)


ParallelCompile("STARVELING_BUILD_JOBS", default=8).install()
setup(
    version=VERSION,
    packages=["starveling"],
    package_dir={"": "python"},
    # The types of the compiled part, for editors and type checkers.
    package_data={"starveling": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": build_ext, "build_py": build_py_with_version},
)
