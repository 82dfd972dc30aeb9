// The message pump the frame loop calls once per frame.
#pragma once

// Handles every waiting message and returns when the queue is empty, without waiting. The
// Environment sheet gets its keyboard interface; once it has been closed the pump destroys it
// and enables the main window again.
void PumpMessages();
