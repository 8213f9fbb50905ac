#!/bin/sh
# Rebuilds SourceHanSansCN-Normal.ttf, the font compiled into the program.
#
# Source: Debian package fonts-noto-cjk, face "Noto Sans CJK SC" Regular
# (index 2 of NotoSansCJK-Regular.ttc) - the same design as Source Han Sans CN,
# under the SIL Open Font License 1.1 (see LICENSE). The full face is 16 MB, so
# it is cut down to Latin, general punctuation, CJK punctuation, full-width
# forms and the Chinese characters the program actually prints: those listed
# in cjk-chars.txt plus any found in the C++ sources and in the translations
# (translations/*.ts) at the time of the run. Rerun it after translating new
# texts; tst_resources fails while a translated character is missing.
#
# Needs: python3-fonttools, fonts-noto-cjk. Run from anywhere:
#   resources/font/make-font.sh
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
ttc=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
out="$here/SourceHanSansCN-Normal.ttf"
py=/usr/bin/python3

chars=$(mktemp)
trap 'rm -f "$chars"' EXIT

# Every CJK ideograph in the list, the sources and the translations, sorted so
# the result does not depend on file order.
{
    grep -v '^#' "$here/cjk-chars.txt"
    find "$root" -path "$root/build*" -prune -o \( -name '*.cpp' -o -name '*.h' -o -name '*.ts' \) -print0 | LC_ALL=C sort -z | xargs -0 cat
} | "$py" -c '
import sys
text = sys.stdin.buffer.read().decode("utf-8", "replace")
cjk = sorted({c for c in text if 0x4E00 <= ord(c) <= 0x9FFF})
sys.stdout.write("".join(cjk))
' > "$chars"

# Basic Latin, Latin-1, general punctuation, currency, arrows, CJK symbols and
# punctuation, full-width forms.
unicodes="U+0020-007E,U+00A0-00FF,U+2000-206F,U+20A0-20BF,U+2190-2193,U+3000-303F,U+FF00-FFEF"

"$py" -m fontTools.subset "$ttc" \
    --font-number=2 \
    --unicodes="$unicodes" \
    --text-file="$chars" \
    --layout-features='kern,liga,locl,vert,palt,halt' \
    --name-IDs='*' --name-languages=0x409 \
    --no-hinting --desubroutinize \
    --output-file="$out"

# The licence travels with the font: its copyright line plus the OFL text from
# the package's copyright file.
{
    "$py" -c '
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(f["name"].getDebugName(0))
print()
' "$out"
    # The licence paragraph is the one that starts after a blank line.
    awk 'p == "" && $0 == "License: SIL-1.1" { on = 1; p = $0; next }
         on && /^License: / { exit }
         on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
         { p = $0 }' /usr/share/doc/fonts-noto-cjk/copyright
} > "$here/LICENSE"

printf '%s: %s bytes, %s ideographs\n' "$(basename "$out")" "$(wc -c < "$out")" "$(wc -m < "$chars")"
