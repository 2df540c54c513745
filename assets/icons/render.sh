#!/bin/sh
# Renders the icon's PNG sizes from its SVG; run it again after editing the SVG and commit
# the PNGs, so building needs no SVG renderer. Needs rsvg-convert (Debian: librsvg2-bin).
set -eu
cd "$(dirname "$0")"
svg=hicolor/scalable/apps/io.github.corvane.Corvane.svg
for size in 16 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width "$size" --height "$size" --output \
        "hicolor/${size}x${size}/apps/io.github.corvane.Corvane.png" "$svg"
done
