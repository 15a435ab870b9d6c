# Reads a header the way Doxygen should see it: its plain comments are its documentation.
#  - the comment at the top of the file documents the file;
#  - a "// ---- Section ----" rule at namespace level is dropped; inside a class it starts a named
#    group of members ("// ---- events" lists the events under "events"), which ends at the next
#    rule or at the end of the class's public, protected or private part. A comment right below
#    the rule is the group's note, shown once, when a blank line separates it from the members
#    or when each of the members below it has a comment of its own;
#  - a whole-line comment documents what follows it; when it stands above several one-line
#    declarations in a row (a getter and its setter, a list of events), it documents each of them
#    (and only those: a group's first comment is not handed to the group's other members);
#  - a comment after a declaration on the same line documents that declaration; after a macro
#    that declares something (ORBEL_EXCEPTION_CLASS(...); // ...) it is put before the macro.
function indent_of(s) { match(s, /^[ \t]*/); return substr(s, 1, RLENGTH) }
function is_comment(s) { return s ~ /^[ \t]*\/\// }
function is_rule(s) { return s ~ /^[ \t]*\/\/ ?----/ }
function is_class_rule(s) { return s ~ /^[ \t]+\/\/ ?----/ }
function is_blank(s) { return s ~ /^[ \t]*$/ }
# A declaration that ends on its own line: "int x;", "bool X() const { return FX; }".
function is_one_line_decl(s) {
    return !is_comment(s) && !is_blank(s) && s !~ /^[ \t]*(#|public:|protected:|private:|}|template)/ &&
           (s ~ /;[ \t]*(\/\/.*)?$/ || s ~ /}[ \t]*(\/\/.*)?$/)
}
function trailing(s,    pre, note) {
    if (s ~ /^[ \t]*[A-Z][A-Z0-9_]*\(.*\);[ \t]+\/\/ /) {
        pre = s; sub(/[ \t]+\/\/ .*$/, "", pre)
        note = s; sub(/^.*;[ \t]+\/\/ /, "", note)
        return indent_of(s) "/** " note " */ " substr(pre, length(indent_of(s)) + 1)
    }
    if (s ~ /[;,{}][ \t]+\/\/ / && s !~ /"[^"]*\/\/[^"]*"/) sub(/[ \t]+\/\/ /, " ///< ", s)
    return s
}
# Two or more one-line declarations from line n on, each with its own comment after it.
function all_trailing(n,    m) {
    for (m = n; m <= NR && is_one_line_decl(line[m]); m++)
        if (line[m] !~ /;[ \t]+\/\/ /) return 0
    return m - n >= 2
}
function doc_line(s) { sub(/\/\/ ?/, "/// ", s); return s }
# Closes the named group when the line leaves its part of the class (less indented, not blank).
function close_group(s) {
    if (group_open && !is_blank(s) && length(indent_of(s)) < group_indent) {
        print "///@}"
        group_open = 0
    }
}
{ line[NR] = $0 }
END {
    i = 1
    if (line[1] ~ /^#pragma once/) { print line[1]; i = 2 }
    if (is_comment(line[i])) {
        print "/// @file"
        for (; i <= NR && is_comment(line[i]); i++) print doc_line(line[i])
    }
    for (; i <= NR; i++) {
        close_group(line[i])
        if (is_class_rule(line[i])) {
            # A rule inside a class: the group's title, its note, and the group's start.
            if (group_open) print indent_of(line[i]) "///@}"
            title = line[i]; sub(/^[ \t]*\/\/ ?-+ */, "", title); sub(/ *-+ *$/, "", title)
            for (j = i + 1; j <= NR && is_comment(line[j]) && !is_rule(line[j]); j++) {}
            has_note = j > i + 1 && (is_blank(line[j]) || all_trailing(j))
            print indent_of(line[i]) "/// @name " title
            if (has_note) {
                for (k = i + 1; k < j; k++) print doc_line(line[k])
                i = j - 1
            }
            # The comment right after the group's start would be taken for the group's own.
            print indent_of(line[i]) "///@{"
            if (!has_note) print indent_of(line[i]) "/** @internal */"
            group_open = 1; group_indent = length(indent_of(line[i]))
            continue
        }
        if (is_rule(line[i])) { print ""; continue }
        if (!is_comment(line[i])) { print trailing(line[i]); continue }
        # A run of comment lines, and the one-line declarations right below it.
        first = i
        while (i <= NR && is_comment(line[i]) && !is_rule(line[i])) i++
        last = i - 1
        decls = 0
        for (j = i; j <= NR && is_one_line_decl(line[j]) && indent_of(line[j]) == indent_of(line[first]); j++) decls++
        if (decls < 2) {
            for (k = first; k <= last; k++) print doc_line(line[k])
            i = last
            continue
        }
        # Several declarations share the comment: each gets it.
        for (k = first; k <= last; k++) print doc_line(line[k])
        note = ""
        for (k = first; k <= last; k++) { s = line[k]; sub(/^[ \t]*\/\/ ?/, "", s); note = note " " s }
        print trailing(line[i])
        for (k = i + 1; k < i + decls; k++) print indent_of(line[k]) "/**" note " */ " trailing(substr(line[k], length(indent_of(line[k])) + 1))
        i = i + decls - 1
    }
}
