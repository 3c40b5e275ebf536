#ifndef ZELM_CANVASITEMTYPES_H
#define ZELM_CANVASITEMTYPES_H

// Depth layers and run-time type numbers shared by every canvas of the
// program. Hit tests and selection look only at items of z MinHitZ and up,
// so the layers below (image tiles, grid, outlines) are never picked.
namespace CanvasZ {
inline constexpr double ImageTile = 0.0;     // background image tiles
inline constexpr double Grid = 1.0;          // grid lines of the map
inline constexpr double Outline = 2.0;       // editor bounding box, node-order lines
inline constexpr double Item = 3.0;          // map items, node squares, fixture slots
inline constexpr double CurrentRegion = 4.0; // map items of the current region
inline constexpr double Selected = 5.0;      // selected items
inline constexpr double RubberBand = 6.0;    // the band while it is drawn
inline constexpr int MinHitZ = 3;
}

// rtti() numbers; type() is QGraphicsItem::UserType plus these.
namespace CanvasRtti {
inline constexpr int Item = 0;
inline constexpr int Rectangle = 5;
inline constexpr int Line = 7;
inline constexpr int MapItem = 6601;
inline constexpr int FixtureCanvasItem = 6608;
inline constexpr int TemplateCanvasItem = 6632;
}

#endif
