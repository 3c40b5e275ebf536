#ifndef MANAGERLINK_MANAGERLINKTYPES_H
#define MANAGERLINK_MANAGERLINKTYPES_H

// How a playback change is shown; travels as "Snap", "CrossFade" or "FadeToBlack".
enum TransitionType { Snap = 0, CrossFade = 1, FadeToBlack = 2 };

// The kind of client a process registers as. The values only travel as
// numbers, so the type names none of them.
enum ConnectionType : int {};

#endif
