// The small vocabularies of the preview: its operation modes, the kinds of
// area rectangles, image rotations, fit modes and rectangle hit zones.
#pragma once

// The canvas's tools; no mode is in force until the first one is set.
enum PreviewOperationMode { NoOperationMode = -1, HandMode = 0, EditRectMode = 1, CreateRectMode = 2, MarqueeZoomMode = 3 };

// The two area rectangles of the canvas.
enum RectType { ScanningArea = 0, BarcodeRegion = 1 };

// Rotation of the displayed preview image against the frame: 0 none, 1 a
// quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise.
typedef int PreviewRotation;

// How the canvas chooses its scale: 0 none (a given magnification), 1 the
// whole area, 2 its width, 3 its height, 4 a given rectangle.
typedef int PreviewFitMode;

// The part of an area rectangle under the pointer: 0 none, 1 top-left, 2
// top-right, 3 bottom-left, 4 bottom-right, 5 top, 6 left, 7 bottom, 8 right,
// 9 inside (move).
typedef int RectHitZone;

// The preview classes carry this empty base for their debugging output.
class QtDebugString {};
