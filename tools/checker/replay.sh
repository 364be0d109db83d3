#!/bin/sh
# Regenerates the full-game replay: searches every level's inputs with levelcheck (two
# levels at a time), draws each level's preview with its path, and joins the inputs into
# one replay by playing the game with replaymake.
# Usage: replay.sh BINDIR DATADIR WORKDIR PREVIEWDIR OUTPUT
set -eu
bin=$1 data=$2 work=$3 previews=$4 out=$5
mkdir -p "$work" "$previews"
cd "$data"
"$bin/levelcheck" -o "$work" level00.dat level02.dat level04.dat level06.dat level08.dat &
even=$!
"$bin/levelcheck" -o "$work" level01.dat level03.dat level05.dat level07.dat level09.dat &
odd=$!
status=0
wait $even || status=1
wait $odd || status=1
if [ $status -ne 0 ]; then
    echo "replay.sh: a level cannot be completed; the replay is left as it was" >&2
    exit 1
fi
for n in 0 1 2 3 4 5 6 7 8 9; do
    "$bin/levelpreview" "level0$n.dat" "$previews/level0$n.png" "$work/level0$n.path"
done
"$bin/replaymake" "$bin/zanto" "$data" "$work" "$out"
