"""The simulated recorder's storages, as its storage setup answers for them.

The list lives in the recorder's table 1020100 ("storage_count" and the
"storage<N>_<field>" keys, in order); these codes act on it:
  POST 2020101  storage_name=..&storage_model=..&storage_capacity=..&storage_type=..&storage_use=..
                format the storage of that name: its status becomes 2 (formatting), a
                share takes the capacity given; "res=200" ("res=400" for an unknown name)
  GET  1020101  the format's progress: "res=200&format_status=1" while formatting,
                "res=200&format_status=0" once it ended (the storage then reads status 3)
  POST 2020401  the same body: unmount the USB disk of that name (current_mount 1)
  GET  2020100  storage_count=K&storage<M>_name=..&.._model, _nas_type, _address, _path,
                _id, _pw for M = 1..K: the shares replace every share of the list
A format runs for "format_polls" progress reads (state "storage": {"format_polls": n},
2 by default), one started by a storage listed as formatting at start as well.
"""

LIST_CODE = "1020100"
SAVE_CODE = "2020100"
FORMAT_CODE = "2020101"
PROGRESS_CODE = "1020101"
UNMOUNT_CODE = "2020401"
SHARE_FIELDS = ["name", "model", "nas_type", "address", "path", "id", "pw"]


class Storages:
    def __init__(self, state, tables):
        self.tables = tables
        self.polls = int(state.get("storage", {}).get("format_polls", 2))
        self.remaining = None  # progress reads left before the running format ends
        if any(entry.get("status") == "2" for entry in self.entries()):
            self.remaining = self.polls

    def entries(self):
        """The listed storages in order, each its fields in the table's order."""
        rows = self.tables.get(LIST_CODE, [])
        count = next((int(v) for k, v in rows if k == "storage_count" and v.isdigit()), 0)
        entries = [dict() for _ in range(count)]
        for key, value in rows:
            number, _, field = key[len("storage"):].partition("_")
            if key.startswith("storage") and number.isdigit() and 1 <= int(number) <= count:
                entries[int(number) - 1][field] = value
        return entries

    def store(self, entries):
        """The table written again from entries, the other keys kept in front."""
        rows = self.tables.get(LIST_CODE, [])
        kept = [[k, v] for k, v in rows if not k.startswith("storage")]
        rows = kept + [["storage_count", str(len(entries))]]
        for number, entry in enumerate(entries, 1):
            rows += [["storage%d_%s" % (number, field), value] for field, value in entry.items()]
        self.tables[LIST_CODE] = rows

    def named(self, entries, pairs):
        name = dict(pairs).get("storage_name")
        return next((entry for entry in entries if entry.get("name") == name), None)

    def format(self, pairs):
        entries = self.entries()
        entry = self.named(entries, pairs)
        if entry is None:
            return "res=400"
        entry["status"] = "2"
        if entry.get("type") == "2":
            entry["capacity"] = dict(pairs).get("storage_capacity", entry.get("capacity", "0"))
        self.store(entries)
        self.remaining = self.polls
        return "res=200"

    def progress(self):
        if self.remaining is None:
            return "res=200&format_status=0"
        if self.remaining > 0:
            self.remaining -= 1
            return "res=200&format_status=1"
        self.remaining = None
        entries = self.entries()
        for entry in entries:
            if entry.get("status") == "2":
                entry["status"] = "3"
        self.store(entries)
        return "res=200&format_status=0"

    def unmount(self, pairs):
        entries = self.entries()
        entry = self.named(entries, pairs)
        if entry is None or entry.get("type") != "3":
            return "res=400"
        entry["current_mount"] = "1"
        self.store(entries)
        return "res=200"

    def save(self, pairs):
        given = dict(pairs)
        count = int(given.get("storage_count", "0") or "0")
        entries = [entry for entry in self.entries() if entry.get("type") != "2"]
        for m in range(1, count + 1):
            share = {"type": "2", "use": "1", "status": "3"}
            for field in SHARE_FIELDS:
                share[field] = given.get("storage%d_%s" % (m, field), "")
            entries.append(share)
        self.store(entries)
        return "res=200"

    def reply(self, method, code, pairs):
        """The body for a storage code, or None for any other request."""
        if code == FORMAT_CODE and method == "POST":
            return self.format(pairs)
        if code == PROGRESS_CODE and method == "GET":
            return self.progress()
        if code == UNMOUNT_CODE and method == "POST":
            return self.unmount(pairs)
        if code == SAVE_CODE and method == "GET":
            return self.save(pairs)
        return None
