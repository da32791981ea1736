#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for SECONDS (default 60), all at once,
# from a seed corpus of the shipped files. Crashes, hangs and out-of-memory inputs land in
# build/fuzz/findings/TARGET/; the exit code is non-zero when any target found one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
./scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${WF_JOBS:-4}" --target fuzz_scene fuzz_library fuzz_input_script fuzz_prefs fuzz_caption_text fuzz_json_reader
out=build/fuzz/fuzz
corpus=build/fuzz/corpus
findings=build/fuzz/findings
rm -rf "$corpus"
mkdir -p "$corpus"/{scene,library,input_script,prefs,caption_text,json_reader}
for f in scenes/*.json scenes/samples/*/*.json tests/engine/core/fixtures/*.json; do
    [ "$(basename "$f")" = build.json ] || cp "$f" "$corpus/scene/$(echo "$f" | tr / _)"
done
# The library target's first byte picks the reader: 0 clips, 1 animators.
for f in scenes/clips.json scenes/clips/*.json; do
    [ -f "$f" ] && { printf '\x00'; cat "$f"; } > "$corpus/library/clip_$(basename "$f")"
done
for f in scenes/animators.json scenes/animators/*.json; do
    [ -f "$f" ] && { printf '\x01'; cat "$f"; } > "$corpus/library/anim_$(basename "$f")"
done
cp scenes/*.input "$corpus/input_script/"
printf '{"version":1,"values":{"MyPositionX":{"t":"float","v":3.5},"level":{"t":"int","v":4},"name":{"t":"string","v":"Ward"}}}\n' \
    > "$corpus/prefs/prefs.json"
printf 'The corridor is cold.$2.5\n\nShe counts to ten.$1\nNo wait here\n' > "$corpus/caption_text/text.txt"
# The JSON reader's target reads any text: every shipped JSON file (scenes, prefabs, libraries, texts).
for f in $(find scenes -name '*.json'); do cp "$f" "$corpus/json_reader/$(echo "$f" | tr / _)"; done
pids=()
for t in scene library input_script prefs caption_text json_reader; do
    mkdir -p "$findings/$t" "$corpus/$t.work"
    "$out/fuzz_$t" "$corpus/$t.work" "$corpus/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$findings/$t/" -print_final_stats=1 > "build/fuzz/fuzz_$t.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || status=1; done
for t in scene library input_script prefs caption_text json_reader; do
    echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "build/fuzz/fuzz_$t.log" | awk '{print $2}') runs," \
         "$(ls "$findings/$t" | wc -l) finding(s), $(ls "$corpus/$t.work" | wc -l) corpus entries"
done
exit $status
