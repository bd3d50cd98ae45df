#!/usr/bin/env bash
# Builds the plug-in, installs it into the per-user VST3 folder and renders a demo file through
# the installed module with our test host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=build/release
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVRIN_BUILD_TESTS=OFF -DKOVRIN_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel

bundle="$build_dir/KovrinFlanger_artefacts/Release/VST3/KOVRIN Flanger.vst3"
install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/KOVRIN Flanger.vst3"
cp -R "$bundle" "$install_dir/"
echo "Installed: $install_dir/KOVRIN Flanger.vst3"

# Six seconds of a sawtooth chord over soft pink noise: material a flanger shows itself on.
demo_dir=build/demo
mkdir -p "$demo_dir"
sox -n -r 44100 -b 24 -c 2 "$demo_dir/demo-input.wav" \
    synth 6 sawtooth 110 sawtooth 165 sawtooth 220 pinknoise gain -14 fade 0.05 6 0.3
"$build_dir/host/kovrin-host" render "$demo_dir/demo-input.wav" "$demo_dir/demo-flanged.wav" \
    --plugin "$install_dir/KOVRIN Flanger.vst3" --tempo 120 --playing
echo "Demo: $demo_dir/demo-flanged.wav"
