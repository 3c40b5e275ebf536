#ifndef ZELM_EDITORCANVASGRID_H
#define ZELM_EDITORCANVASGRID_H

class Canvas;

// The grid overlay of a template editor's canvas: light grey cosmetic lines
// at depth CanvasZ::Grid, owned by the canvas (they go with it).
namespace EditorCanvasGrid {

// Vertical lines at x = 0, spacing ... while x is at most the canvas width,
// horizontal ones at y = 0, spacing ... while y is below its height.
void show(Canvas *canvas, int spacing);
// Deletes every item of the canvas whose depth is exactly CanvasZ::Grid.
void remove(Canvas *canvas);
// The number of items at that depth.
int lineCount(const Canvas *canvas);

}

#endif
