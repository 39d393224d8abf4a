"""The strict multipart/form-data parser of the simulated devices: a device
takes a body only when it is framed exactly (first boundary line, parts with
a Content-Disposition of form-data and a name, the closing line at the very
end) and learns each part's name, filename, type, size and digest."""

import hashlib
import re


def parse_disposition(value):
    if not value.startswith("form-data"):
        raise ValueError("Content-Disposition is not form-data: %r" % value)
    fields = dict(re.findall(r';\s*([a-z]+)="([^"]*)"', value))
    if "name" not in fields:
        raise ValueError("part without a name")
    return fields


def boundary_of(content_type):
    """The boundary of a multipart/form-data Content-Type; ValueError without one."""
    match = re.fullmatch(r"multipart/form-data; boundary=(\S+)", content_type)
    if not match:
        raise ValueError("no boundary in %r" % content_type)
    return match.group(1).encode("latin-1")


def parse_multipart(body, boundary, digest=True, keep=None):
    """Checks the bytes as a device would and returns the parts; raises ValueError on a fault.
    keep(name, size) -> True keeps a file part's bytes in part["data"]."""
    delimiter = b"--" + boundary
    if not body.startswith(delimiter + b"\r\n"):
        raise ValueError("body does not start with the boundary line")
    closing = b"\r\n" + delimiter + b"--\r\n"
    if not body.endswith(closing):
        raise ValueError("body does not end with exactly the closing line")
    separator = b"\r\n" + delimiter
    parts = []
    pos = len(delimiter) + 2
    end_of_parts = len(body) - len(closing)
    view = memoryview(body)
    while True:
        head_end = body.find(b"\r\n\r\n", pos)
        if head_end < 0 or head_end > end_of_parts:
            raise ValueError("part head without an empty line")
        headers = {}
        for line in bytes(view[pos:head_end]).decode("utf-8").split("\r\n"):
            name, sep, value = line.partition(":")
            if not sep:
                raise ValueError("bad part header %r" % line)
            headers[name.strip().lower()] = value.strip()
        fields = parse_disposition(headers.get("content-disposition", ""))
        data_start = head_end + 4
        next_sep = body.find(separator, data_start)
        if next_sep < 0:
            raise ValueError("part without an end")
        data = view[data_start:next_sep]
        part = {
            "name": fields["name"],
            "size": len(data),
            "content_type": headers.get("content-type"),
        }
        if "filename" in fields:
            part["filename"] = fields["filename"]
            if digest:
                part["sha256"] = hashlib.sha256(data).hexdigest()
            if keep and keep(fields["name"], len(data)):
                part["data"] = bytes(data)
        else:
            part["value"] = bytes(data).decode("utf-8")
        parts.append(part)
        if next_sep == end_of_parts:
            return parts
        after = next_sep + len(separator)
        if body[after:after + 2] != b"\r\n":
            raise ValueError("boundary line not followed by CR LF")
        pos = after + 2
