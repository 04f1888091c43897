#!/usr/bin/env python3
"""The include-layer check against small trees: it passes on includes that follow the libraries'
DEPS and fails on one that climbs a layer, reaches sideways, or on DEPS that close a cycle."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', '..', '..', 'tools', 'check-layers.py')


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


def layered_tree(root, low_deps='', high_include='#include "lib/low/low.h"\n'):
    write(root, 'lib/CMakeLists.txt', 'zz_add_subdirs()\n')
    write(root, 'lib/low/CMakeLists.txt', f'zz_library({low_deps})\n')
    write(root, 'lib/low/low.h', '#pragma once\n')
    write(root, 'lib/low/part/detail.h', '#pragma once\n#include "lib/low/low.h"\n')
    write(root, 'lib/mid/CMakeLists.txt', 'zz_library(DEPS lib_low)\n')
    write(root, 'lib/mid/mid.h', '#pragma once\n#include "lib/low/part/detail.h"\n')
    write(root, 'lib/high/CMakeLists.txt', '# the top layer\nzz_library(DEPS lib_mid Threads::Threads)\n')
    write(root, 'lib/high/high.cpp', high_include + '#include "lib/mid/mid.h"\n#include <vector>\n')
    write(root, 'lib/side/CMakeLists.txt', 'zz_library(NAME side_named DEPS lib_low)\n')
    write(root, 'lib/side/side.h', '#pragma once\n#include "../low/low.h"\n')


class LayerCheck(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run([sys.executable, CHECK, '--root', root, 'lib'], capture_output=True, text=True)

    def test_includes_along_the_declared_dependencies_pass(self):
        with tempfile.TemporaryDirectory() as root:
            layered_tree(root)
            result = self.run_check(root)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_a_failing_include_is_named_with_its_file_and_line(self):
        cases = [
            ('climbs a layer', 'lib/low/low.cpp', '#include <cstdio>\n#include "lib/high/high.cpp"\n',
             'lib/low/low.cpp:2', 'lib_high'),
            ('reaches sideways', 'lib/mid/extra.h', '#include "lib/side/side.h"\n', 'lib/mid/extra.h:1',
             'side_named'),
            ('climbs through a relative path', 'lib/low/part/up.h', '#include "../../mid/mid.h"\n',
             'lib/low/part/up.h:1', 'lib_mid'),
        ]
        for name, path, text, where, library in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                layered_tree(root)
                write(root, path, text)
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(where, result.stderr)
                self.assertIn(library, result.stderr)

    def test_libraries_named_through_an_interface_or_an_alias_reach_what_they_stand_for(self):
        # lib_all holds no files; it stands for lib_mid and, through it, lib_low. lib::mid is another
        # name of lib_mid. Neither reaches side_named.
        stand_ins = [
            ('interface', 'add_library(lib_all INTERFACE)\ntarget_link_libraries(lib_all INTERFACE lib_mid)\n',
             'lib_all'),
            ('alias', 'add_library(lib::mid ALIAS lib_mid)\n', 'lib::mid'),
        ]
        includes = [
            ('a library it stands for', '#include "lib/low/low.h"\n', 0),
            ('a library it does not reach', '#include "lib/low/low.h"\n#include "lib/side/side.h"\n', 1),
        ]
        for kind, declaration, dep in stand_ins:
            for what, text, code in includes:
                with self.subTest(kind=kind, include=what), tempfile.TemporaryDirectory() as root:
                    layered_tree(root)
                    write(root, 'lib/CMakeLists.txt', 'zz_add_subdirs()\n' + declaration)
                    write(root, 'lib/user/CMakeLists.txt', f'zz_library(DEPS {dep})\n')
                    write(root, 'lib/user/user.cpp', text)
                    result = self.run_check(root)
                    self.assertEqual(result.returncode, code, result.stderr)
                    if code:
                        self.assertIn('lib/user/user.cpp:2', result.stderr)
                        self.assertIn('side_named', result.stderr)
                        self.assertNotIn('low.h', result.stderr)

    def test_a_library_that_uses_a_symbol_only_a_library_above_defines_fails_with_a_build(self):
        # The includes follow the layers; the calls are compiled into the libraries the check reads.
        compiler = shutil.which('c++') or shutil.which('g++') or shutil.which('clang++')
        if not compiler or not shutil.which('ar') or not shutil.which('nm'):
            self.skipTest('needs a C++ compiler, ar and nm')
        cases = [
            ('a call down the layers', 'int low() { return 1; }\n', 'int low();\nint high() { return low(); }\n', 0),
            ('a call up the layers', 'int high();\nint low() { return high(); }\n', 'int high() { return 2; }\n', 1),
        ]
        for name, low, high, code in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                layered_tree(root)
                write(root, 'lib/low/low.cpp', low)
                write(root, 'lib/high/high.cpp', high)
                build = os.path.join(root, 'build')
                for folder, library in (('low', 'lib_low'), ('high', 'lib_high')):
                    out = os.path.join(build, 'lib', folder)
                    os.makedirs(out)
                    obj = os.path.join(out, folder + '.o')
                    subprocess.run([compiler, '-c', os.path.join(root, 'lib', folder, folder + '.cpp'), '-o', obj],
                                   check=True)
                    subprocess.run(['ar', 'rcs', os.path.join(out, f'lib{library}.a'), obj], check=True)
                without = self.run_check(root)
                self.assertEqual(without.returncode, 0, without.stderr)
                result = subprocess.run([sys.executable, CHECK, '--root', root, '--build', build, 'lib'],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, code, result.stderr)
                if code:
                    self.assertIn('lib_low: uses', result.stderr)
                    self.assertIn('of lib_high', result.stderr)
                else:
                    self.assertIn('2 libraries use only symbols', result.stdout)

    def test_dependencies_that_close_a_cycle_fail(self):
        with tempfile.TemporaryDirectory() as root:
            layered_tree(root, low_deps='DEPS lib_high')
            result = self.run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('cycle', result.stderr)


def game_tree(root):
    """A game side in small: utilities, the race's records, a device above them, and a frame
    folder whose library sits below the screens while its executable sits above them."""
    write(root, 'main/CMakeLists.txt', 'zz_add_subdirs()\n')
    write(root, 'main/util/system/CMakeLists.txt', 'zz_library()\n')
    write(root, 'main/util/system/teSingleton.h', '#pragma once\n')
    write(root, 'main/race/control/CMakeLists.txt', 'zz_library(DEPS main_util_system)\n')
    write(root, 'main/race/control/clGameInput.h', '#pragma once\n')
    write(root, 'main/race/control/CSeq.h', '#pragma once\n#include "main/race/control/clGameInput.h"\n')
    write(root, 'main/io/CMakeLists.txt', 'zz_library(DEPS main_race_control main_util_system)\n')
    write(root, 'main/io/clGameInput.cpp',
          '#include "main/race/control/clGameInput.h"\n#include "main/race/control/CSeq.h"\n')
    write(root, 'main/frame/CMakeLists.txt',
          'zz_library(SOURCES clMain.cpp DEPS main_io)\n'
          'zz_executable(NAME arcade SOURCES main.cpp DEPS main_screens)\n')
    write(root, 'main/frame/clMain.h', '#pragma once\n#include "main/util/system/teSingleton.h"\n')
    write(root, 'main/frame/clMain.cpp', '#include "main/frame/clMain.h"\n#include "main/io/clGameInput.cpp"\n')
    write(root, 'main/frame/main.cpp', '#include "main/screens/Screens.h"\n#include "main/frame/clMain.h"\n')
    write(root, 'main/screens/CMakeLists.txt', 'zz_library(DEPS main_frame)\n')
    write(root, 'main/screens/Screens.h', '#pragma once\n#include "main/frame/clMain.h"\n')


class GameSideLayers(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run([sys.executable, CHECK, '--root', root, 'main'], capture_output=True, text=True)

    def test_a_layered_game_side_with_its_program_above_the_screens_passes(self):
        # The executable's main.cpp includes the screens, which its library may not: it is checked
        # against the executable's own DEPS.
        with tempfile.TemporaryDirectory() as root:
            game_tree(root)
            result = self.run_check(root)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn('8 files', result.stdout)

    def test_faults_of_a_game_side_library_are_named(self):
        cases = [
            ('the race includes a device above it', 'main/race/control/CIO.h',
             '#pragma once\n#include "main/io/clGameInput.cpp"\n', [
                 'main/race/control/CIO.h:2: includes main/io/clGameInput.cpp of main_io, '
                 'which main_race_control does not depend on']),
            ('the frame library includes a screen', 'main/frame/clMain.cpp',
             '#include "main/frame/clMain.h"\n#include "main/screens/Screens.h"\n', [
                 'main/frame/clMain.cpp:2: includes main/screens/Screens.h of main_screens, '
                 'which main_frame does not depend on']),
            ('the race declares the device it reads', 'main/race/control/CMakeLists.txt',
             'zz_library(DEPS main_util_system main_io)\n', [
                 'cycle: main_io -> main_race_control -> main_io']),
        ]
        for name, path, text, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                game_tree(root)
                write(root, path, text)
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                for line in expected:
                    self.assertIn(line, result.stderr)
                self.assertIn('layer check failed: 1 problem(s)', result.stderr)


if __name__ == '__main__':
    unittest.main()
