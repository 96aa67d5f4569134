#!/usr/bin/env python3
"""Validates JSON documents against a JSON Schema (draft 2020-12).

Usage: check_json_schema.py [--with OTHER.json]... SCHEMA.json DOCUMENT.json...

A schema given with --with may be referred to by its $id from SCHEMA.json.
"""
import json
import sys

import jsonschema
from referencing import Registry, Resource


def main():
    args = sys.argv[1:]
    registry = Registry()
    while len(args) >= 2 and args[0] == "--with":
        with open(args[1], encoding="utf-8") as f:
            other = json.load(f)
        jsonschema.Draft202012Validator.check_schema(other)
        registry = registry.with_resource(other["$id"], Resource.from_contents(other))
        args = args[2:]
    with open(args[0], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema, registry=registry)
    status = 0
    for path in args[1:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for e in errors:
            print(f"{path}: {'/'.join(str(p) for p in e.path)}: {e.message}")
        status |= bool(errors)
        if not errors:
            print(f"{path}: valid")
    return status


if __name__ == "__main__":
    sys.exit(main())
