#pragma once

struct UpdateAlert;

// Shows one of the update checker's alerts as a modal message box with the
// application's icon (a warning icon for warnings), the program brought
// forward first; returns the index of the button that closed it (the first
// is the default). Main thread only.
int presentUpdateAlert(const UpdateAlert &alert);
