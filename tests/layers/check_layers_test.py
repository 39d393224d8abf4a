#!/usr/bin/env python3
"""The layer check: the source tree passes, and each rule catches a tree that breaks it."""

import importlib.util
import os
import pathlib
import tempfile
import unittest

SOURCE = pathlib.Path(os.environ.get("CORVEXA_SOURCE_DIR") or pathlib.Path(__file__).resolve().parents[2])
spec = importlib.util.spec_from_file_location("check_layers", SOURCE / "scripts" / "check_layers.py")
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)


def tree(files):
    """A temporary source tree: {relative path: text}."""
    folder = tempfile.TemporaryDirectory()
    for name, text in files.items():
        path = pathlib.Path(folder.name) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return folder


class LayerCheck(unittest.TestCase):
    def faults(self, files):
        with tree(files) as root:
            return check_layers.check(pathlib.Path(root))

    def test_the_source_tree_keeps_its_layers(self):
        self.assertEqual(check_layers.check(SOURCE), [])

    def test_each_forbidden_include_is_reported(self):
        cases = [
            ("app/devices/a.cpp", '#include "app/shell/core/lang_ini.h"\n', "device layer"),
            ("streaming/marlock/b.h", '#  include "platform/ui/window.h"\n', "window layer"),
            ("platform/tls/c.cpp", '#include "app/paths/state_paths.h"\n', "platform/ knows no application"),
            ("viewer/d.cpp", '#include "app/shell/core/window_rect.h"\n', "program's shell"),
            ("viewer/e.cpp", '#include "plugin/framework/main_dialog.h"\n', "setup plug-ins"),
        ]
        for name, text, why in cases:
            with self.subTest(name=name):
                faults = self.faults({name: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(name, faults[0])
                self.assertIn(why, faults[0])

    def test_the_device_library_linking_the_shell_is_reported(self):
        faults = self.faults({
            "app/devices/CMakeLists.txt":
                "target_link_libraries(corvexa_devices PUBLIC corvexa_common corvexa_shell_core)\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("app/devices/CMakeLists.txt links corvexa_shell_core", faults[0])

    def test_allowed_includes_pass(self):
        self.assertEqual(
            self.faults({
                "app/devices/a.cpp": '#include "app/paths/state_paths.h"\n#include "common/text.h"\n',
                "app/devices/CMakeLists.txt": "target_link_libraries(corvexa_devices PUBLIC corvexa_paths)\n",
                "streaming/b.cpp": '#include "platform/net/socket.h"\n#include <QWidget>\n',
                "viewer/f.cpp": '#include "app/language/lang_ini.h"\n#include "live_window/live_window_target.h"\n',
                "platform/ui/c.cpp": '#include "platform/ui/window.h"\n#include "d.h"\n',
                "app/shell/views/v.cpp": '#include "app/shell/core/lang_ini.h"\n',
                "app/shell/commands/c.cpp": '#include "app/shell/views/v.h"\n',
                "app/shell/main_frame.cpp": '#include "app/shell/commands/c.h"\n',
            }),
            [],
        )

    def test_a_cycle_between_shell_folders_is_reported_with_its_files(self):
        faults = self.faults({
            "app/shell/views/v.cpp": '#include "app/shell/dialogs/d.h"\n',
            "app/shell/dialogs/d.cpp": '#include "app/shell/main_frame.h"\n',
            "app/shell/main_frame.cpp": '#include "app/shell/views/v.h"\n',
        })
        self.assertEqual(len(faults), 1, faults)
        for step in ("app/shell -> app/shell/views (app/shell/main_frame.cpp)",
                     "app/shell/views -> app/shell/dialogs (app/shell/views/v.cpp)",
                     "app/shell/dialogs -> app/shell (app/shell/dialogs/d.cpp)"):
            self.assertIn(step, faults[0])


if __name__ == "__main__":
    unittest.main()
