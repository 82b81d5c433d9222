"""The parts of a built Windows program that the release checks read: its
sections, and its resources by type and name, found through the headers as
the loader finds them.

A resource is given as its file offset and size, so that a check can read it
and a test can change it in a copy of the file.
"""
import struct

RT_VERSION = 16
RT_MANIFEST = 24


class PeFile:
    def __init__(self, data):
        if data[:2] != b"MZ":
            raise ValueError("not a PE file")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.data = data
        sections, = struct.unpack_from("<H", data, pe + 6)
        optional_size, = struct.unpack_from("<H", data, pe + 20)
        optional = pe + 24
        magic, = struct.unpack_from("<H", data, optional)
        self.directories = optional + (96 if magic == 0x10B else 112)
        self.spans = []
        for i in range(sections):
            entry = optional + optional_size + 40 * i
            vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", data, entry + 8)
            self.spans.append((vaddr, max(vsize, rawsize), rawptr))

    def directory(self, index):
        """(RVA, size) of one entry of the data directory."""
        return struct.unpack_from("<II", self.data, self.directories + 8 * index)

    def offset(self, rva):
        for vaddr, size, rawptr in self.spans:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + rawptr
        raise ValueError("address %#x is in no section" % rva)

    def resource(self, type_id, name):
        """(file offset, size) of the first language of a resource, or None
        when the program has no such resource."""
        rva, _ = self.directory(2)
        if not rva:
            return None
        base = self.offset(rva)

        def entries(directory):
            named, ids = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)

        def child(directory, wanted):
            for entry_name, target in entries(directory):
                if not entry_name & 0x80000000 and entry_name == wanted:
                    return target & 0x7FFFFFFF
            return None

        names = child(0, type_id)
        languages = None if names is None else child(names, name)
        if languages is None:
            return None
        _, data_entry = next(entries(languages))
        data_rva, size = struct.unpack_from("<II", self.data, base + data_entry)
        return self.offset(data_rva), size

    def resource_bytes(self, type_id, name):
        found = self.resource(type_id, name)
        if found is None:
            return None
        at, size = found
        return self.data[at:at + size]
