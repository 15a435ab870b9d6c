# Reads a header the way Doxygen should see it: its plain comments are its documentation.
#  - the comment at the top of the file documents the file;
#  - a "// ---- Section ----" rule is dropped;
#  - a whole-line comment documents what follows it; when it stands above several one-line
#    declarations in a row (a getter and its setter, a list of events), it documents each of them;
#  - a comment after a declaration on the same line documents that declaration.
function indent_of(s) { match(s, /^[ \t]*/); return substr(s, 1, RLENGTH) }
function is_comment(s) { return s ~ /^[ \t]*\/\// }
function is_rule(s) { return s ~ /^[ \t]*\/\/ ?----/ }
function is_blank(s) { return s ~ /^[ \t]*$/ }
# A declaration that ends on its own line: "int x;", "bool X() const { return FX; }".
function is_one_line_decl(s) {
    return !is_comment(s) && !is_blank(s) && s !~ /^[ \t]*(#|public:|protected:|private:|}|template)/ &&
           (s ~ /;[ \t]*(\/\/.*)?$/ || s ~ /}[ \t]*(\/\/.*)?$/)
}
function trailing(s) {
    if (s ~ /[;,{}][ \t]+\/\/ / && s !~ /"[^"]*\/\/[^"]*"/) sub(/[ \t]+\/\/ /, " ///< ", s)
    return s
}
{ line[NR] = $0 }
END {
    i = 1
    if (line[1] ~ /^#pragma once/) { print line[1]; i = 2 }
    if (is_comment(line[i])) {
        print "/// @file"
        for (; i <= NR && is_comment(line[i]); i++) { s = line[i]; sub(/\/\/ ?/, "/// ", s); print s }
    }
    for (; i <= NR; i++) {
        if (is_rule(line[i])) { print ""; continue }
        if (!is_comment(line[i])) { print trailing(line[i]); continue }
        # A run of comment lines, and the one-line declarations right below it.
        first = i
        while (i <= NR && is_comment(line[i]) && !is_rule(line[i])) i++
        last = i - 1
        decls = 0
        for (j = i; j <= NR && is_one_line_decl(line[j]) && indent_of(line[j]) == indent_of(line[first]); j++) decls++
        group = decls >= 2
        if (group) print indent_of(line[first]) "///@{"
        for (k = first; k <= last; k++) { s = line[k]; sub(/\/\//, "///", s); print s }
        if (group) {
            for (k = i; k < i + decls; k++) print trailing(line[k])
            print indent_of(line[first]) "///@}"
            i = i + decls - 1
        } else {
            i = last
        }
    }
}
