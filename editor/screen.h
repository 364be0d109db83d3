// The editor's screen: the palette set once at start and the full redraw after every key.
#pragma once

// Tile sheet colours 1..255 to the DAC, the grey ramp 200..232 and white 255. Called once,
// after the tile sheet is read; the palette table itself is left as read.
void SetupEditorPalette();

// Draws the whole screen from the editor state, waits for the retrace and shows it.
// Reads the state and changes nothing in it.
void DrawEditorFrame();

// The bevelled panel below the map window: frame, tile strip, legend and strip outline.
void DrawTilePanel();
