#!/usr/bin/env python3
"""Lists the file-local names (anonymous namespace, static) that units of one target share,
for the unity batches of cmake/Orbel.cmake: two such units in one batch would clash or
quietly overload each other. Also names a unit defines that a helper header of its folder's
tests declares to the units that include it (or reach through a using-directive), which
the other units of its batch would see.

    scripts/unity-clashes.py core/storage/tests/*.cpp      # one test program's units
    scripts/unity-clashes.py core/*/*.cpp                   # the engine library's units

Prints orbel_unity_apart() and orbel_unity_alone() lines to paste (with the names as the
comment). The scan is textual and errs on the side of caution; a clash it misses shows up
as a compile error in a batch, never silently, unless two overloads differ in parameters
only (then -Wunused-function usually flags the displaced one).
"""
import collections
import os
import re
import sys

KEYWORDS = set("""if for while switch return sizeof alignof decltype static_assert operator new
delete case default throw catch try else do using typedef template typename const constexpr
inline static struct class enum union namespace public private protected friend virtual
explicit noexcept auto void int double float char bool long short unsigned signed std TEST
TEST_F TEST_P TYPED_TEST INSTANTIATE_TEST_SUITE_P MATCHER MATCHER_P""".split())
FUNCTION = re.compile(r"(\w+)\s*\([^()]*(?:\([^()]*\)[^()]*)*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->.*)?$")
TYPE = re.compile(r"^(?:template\s*<.*?>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)")
VARIABLE = re.compile(r"^[^=({]*?(\w+)\s*(?:\[[^\]]*\])?\s*(?:=|\{|$)")


def code_of(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return re.sub(r"^\s*#[^\n]*(\\\n[^\n]*)*", "", text, flags=re.M)


def declarations(path):
    """Yields (namespace path, is file-local, statement, opens a body) for each declaration
    at namespace scope."""
    stack, words = [], []
    for token in re.findall(r"[A-Za-z_]\w*|::|\S", code_of(path)):
        if token in "{};":
            statement = " ".join(words).replace(" :: ", "::")
            words = []
            at_namespace_scope = all(kind != "other" for kind, _ in stack)
            local = any(kind == "anon" for kind, _ in stack)
            if token == "{":
                named = re.search(r"\bnamespace\s+([\w:]+)\s*$", statement)
                if named:
                    stack.append(("ns", named.group(1)))
                    continue
                if re.search(r"\bnamespace\s*$", statement):
                    stack.append(("anon", ""))
                    continue
                stack.append(("other", ""))
            elif token == "}":
                if stack:
                    stack.pop()
                continue
            if at_namespace_scope and statement:
                namespace = "::".join(name for kind, name in stack[:-1 if token == "{" else None] if kind == "ns")
                yield namespace, local or statement.startswith("static "), statement, token == "{"
        else:
            words.append(token)


def name_of(statement, body):
    if statement.startswith("namespace "):
        return None  # an alias: two of the same namespace agree, two of different ones clash
    if statement.startswith(("using", "typedef", "friend", "template<>")):
        alias = re.match(r"^using (\w+)\s*=", statement)
        return alias.group(1) if alias else None
    found = TYPE.match(statement)
    if found:
        return found.group(1) if body or "=" in statement else None  # not a forward declaration
    found = FUNCTION.search(statement)
    if found and found.group(1) not in KEYWORDS and (body or "=" not in statement):
        return found.group(1)
    found = VARIABLE.match(statement)
    if found and found.group(1) not in KEYWORDS:
        return found.group(1)
    return None


def unit_names(path):
    """The file-local names of a unit, and the namespaces it pulls in with using-directives."""
    names, usings = set(), set()
    for namespace, local, statement, body in declarations(path):
        directive = re.match(r"^using namespace ([\w:]+)$", statement)
        if directive:
            usings.add(directive.group(1))
        elif local:
            name = name_of(statement, body)
            if name:
                names.add(name)
    return names, usings


def header_names(path):
    """The names a header declares at namespace scope, by namespace ('' for the global one)."""
    names = collections.defaultdict(set)
    for namespace, local, statement, body in declarations(path):
        if not local:
            name = name_of(statement, body)
            if name:
                names[namespace].add(name)
    return names


def main(units):
    root = os.getcwd()
    defined, seen = {}, {}
    for unit in units:
        names, usings = unit_names(unit)
        defined[unit] = names
        seen[unit] = {}
        with open(unit, encoding="utf-8", errors="replace") as f:
            includes = re.findall(r'#include "([^"]+)"', f.read())
        for header in includes:
            path = os.path.join(root, header)
            if "/tests/" in header and header.endswith(".h") and os.path.exists(path):
                declared = header_names(path)
                for namespace in [""] + sorted(usings):
                    for name in declared.get(namespace, ()):
                        seen[unit][name] = os.path.basename(header)
    by_name = collections.defaultdict(set)
    for unit, names in defined.items():
        for name in names:
            by_name[name].add(unit)
    alone, groups = collections.defaultdict(list), {}
    for name, units_defining in sorted(by_name.items()):
        # Units that see the name from a header, which the batch then shows to the others:
        # a unit defining it is kept apart from a few of them, or else compiled alone.
        seeing = {u for u in units if name in seen[u] and name not in defined[u]}
        if len(seeing) > 3:
            header = seen[sorted(seeing)[0]][name]
            for unit in units_defining:
                alone[unit].append(f"{name} ({header})")
        else:
            groups[name] = units_defining | seeing
    apart = collections.defaultdict(list)
    for name, group in groups.items():
        group = group - set(alone)
        if len(group) > 1:
            apart[frozenset(group)].append(name)
    for unit, names in sorted(alone.items()):
        print(f"orbel_unity_alone(<target> {unit})  # {', '.join(names)}")
    for group, names in sorted(apart.items(), key=lambda item: sorted(item[0])):
        print(f"orbel_unity_apart(<target> {' '.join(sorted(group))})  # {', '.join(names)}")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main([os.path.relpath(p) for p in sys.argv[1:]])
