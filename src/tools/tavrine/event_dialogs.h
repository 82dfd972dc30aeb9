// The timed events of a motion: the Add Event, Edit Event, Delete Event and Delete All Events
// commands of the motion list tree's menus, and the six modal dialogs that edit one event of the
// current layer and motion (sound, emitter, trail colour, trail state, collision and speed).
#pragma once

#include "platform/win32/windows.h"

// Dialog templates.
#define IDD_SOUND_EVENT 146
#define IDD_EMITTER_EVENT 147
#define IDD_TRAIL_COLOR_EVENT 148
#define IDD_TRAIL_STATE_EVENT 149
#define IDD_COLLISION_EVENT 150
#define IDD_SPEED_EVENT 151

// Controls common to the six dialogs.
#define IDC_EVENT_NUMBER 1143
#define IDC_EVENT_FRAME 1184
// Sound.
#define IDC_SOUND_NAME 1185
#define IDC_PLAY_SOUND 1183
#define IDC_SOUND_MIN_DISTANCE 1186
#define IDC_SOUND_MAX_DISTANCE 1187
// Emitter.
#define IDC_EMITTER_NAME 1187
#define IDC_EMITTER_LOCATION_X 1188
#define IDC_EMITTER_LOCATION_Y 1189
#define IDC_EMITTER_LOCATION_Z 1190
#define IDC_EMITTER_VELOCITY_X 1191
#define IDC_EMITTER_VELOCITY_Y 1192
#define IDC_EMITTER_VELOCITY_Z 1193
#define IDC_EMITTER_OPPOSITE 1194
// Trail colour.
#define IDC_TRAIL_RED 1171
#define IDC_TRAIL_GREEN 1172
#define IDC_TRAIL_BLUE 1173
// Trail state.
#define IDC_TRAIL_ACTIVE 1177
#define IDC_TRAIL_SEGMENT1 1178
#define IDC_TRAIL_VERTEX1 1179
#define IDC_TRAIL_SEGMENT2 1180
#define IDC_TRAIL_VERTEX2 1181
// Collision.
#define IDC_COLLISION_HEIGHT 1147
#define IDC_COLLISION_DAMAGE 1148
#define IDC_COLLISION_HIT_DISTANCE 1149
// Speed.
#define IDC_SPEED_X 1174
#define IDC_SPEED_Y 1175
#define IDC_SPEED_Z 1176

extern const ZdDialogTemplate soundEventDialogTemplate;
extern const ZdDialogTemplate emitterEventDialogTemplate;
extern const ZdDialogTemplate trailColorEventDialogTemplate;
extern const ZdDialogTemplate trailStateEventDialogTemplate;
extern const ZdDialogTemplate collisionEventDialogTemplate;
extern const ZdDialogTemplate speedEventDialogTemplate;

// Runs an event command (the six Add commands, Edit Event, Delete Event, Delete All Events);
// false when `command` is none of them.
bool RunEventCommand(HWND window, int command);

// Adds an event of `type` to the current motion and runs its dialog; cancelling removes it again.
// Refused with a message when there is no motion or the motion holds 64 events already.
void AddEvent(HWND window, int type);
// Runs the dialog of the current event's type; refused with a message when there is no such
// event.
void EditEvent(HWND window);
// Removes the current event: the events after it move down by one.
void DeleteEvent();
// Removes every event of the current motion.
void DeleteAllEvents();

INT_PTR CALLBACK SoundEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EmitterEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TrailColorEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TrailStateEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CollisionEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SpeedEventDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
