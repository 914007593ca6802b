#!/usr/bin/env bash
# Speaks a short vocal with level jumps (louder and quieter phrases, a pause), renders it through the
# plug-in with its defaults and leaves both files in build/release/example/.
set -euo pipefail
cd "$(dirname "$0")/.."

host=build/release/tools/host/orvante-host
example=build/release/example
mkdir -p "$example"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each phrase: its gain in dB, then its text.
phrases=(
    "-8|This is the voice at its normal level, a little below where the rider wants it."
    "0|Now it leans in to the microphone and gets much louder."
    "pause|1.5"
    "-12|Then it steps back and speaks quietly, far from the microphone."
    "-5|And it comes back to a level close to the first one."
)

parts=()
for index in "${!phrases[@]}"; do
    gain=${phrases[$index]%%|*}
    text=${phrases[$index]#*|}
    part="$work/part-$index.wav"
    if [[ $gain == pause ]]; then
        sox -n -r 44100 -c 1 -b 16 "$part" trim 0 "$text"
    else
        espeak-ng -v en-us -s 150 -w "$work/spoken-$index.wav" "$text"
        sox "$work/spoken-$index.wav" -r 44100 -b 16 "$part" gain "$gain"
    fi
    parts+=("$part")
done

sox "${parts[@]}" "$example/vocal-in.wav"

echo
echo "Rendering $example/vocal-in.wav through the plug-in with its defaults:"
"$host" render "$example/vocal-in.wav" "$example/vocal-out.wav"
echo "Input and output: $example/vocal-in.wav, $example/vocal-out.wav"
