#!/usr/bin/env bash
# The toolkit and the extras call nothing of ours that they do not define themselves: every function of
# namespace platform or extras that their archives use is defined in them, so no adapter has to be linked to
# complete them (the adapters are handed in through interfaces). Catches a toolkit or extras header that
# declares what only an adapter defines.
#   libraries_link_alone.sh ARCHIVE...
set -euo pipefail
used=$(nm -C --undefined-only "$@" 2>/dev/null | sed -n 's/^ *U \(\(platform\|extras\)::.*\)$/\1/p' | sort -u)
defined=$(nm -C --defined-only "$@" 2>/dev/null | sed -n 's/^[0-9a-f]* [A-Za-z] \(\(platform\|extras\)::.*\)$/\1/p' | sort -u)
missing=$(comm -23 <(printf '%s\n' "$used") <(printf '%s\n' "$defined") | sed '/^$/d')
if [ -n "$missing" ]; then
    echo "FAIL: used but defined only outside $*:"
    printf '  %s\n' "$missing"
    exit 1
fi
echo "the toolkit and the extras link alone: $(printf '%s\n' "$used" | sed '/^$/d' | wc -l) of their own symbols used, all defined"
