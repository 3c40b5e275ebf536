#ifndef ZELM_EDITORGRIDLINES_H
#define ZELM_EDITORGRIDLINES_H

class Canvas;

// The grid of a template editor's canvas: plain light grey lines at depth
// CanvasZ::Grid, the only items of an editor canvas at that depth. The
// lines belong to the canvas (they are no CanvasItems), so they go with it
// if the editor goes first.
namespace EditorGridLines {

// Vertical lines at x = 0, spacing, 2 spacing ... up to and including the
// canvas width, horizontal lines at y = 0, spacing ... below its height.
// Returns the number of lines added.
int show(Canvas *canvas, int spacing);
// Deletes every item of the canvas whose depth is exactly CanvasZ::Grid,
// except CanvasItems, which always have owners of their own.
void remove(Canvas *canvas);
// The items at depth CanvasZ::Grid.
int count(const Canvas *canvas);

} // namespace EditorGridLines

#endif
