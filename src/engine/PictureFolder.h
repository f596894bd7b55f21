// Where the preview pictures of this session live: a folder of the program's own under
// Temp, one per running copy (named after its process id and start time), with the pictures
// in numbered sub-folders of at most a few hundred. Closing the program removes its folder at
// once, and a start removes what a copy that ended without cleaning up (a crash, a kill) left.
#pragma once
#include <string>

// %TEMP%\Tarnwick\ with its trailing backslash.
std::string PicturesRoot();
// This copy's folder under PicturesRoot, with its trailing backslash (made on first use).
std::string SessionPictureFolder();
// A new, empty "PRE<n>.jpg" file in the session folder, created exclusively so that no other
// picture can take the name. Empty when it cannot be made.
std::string NewPicturePath();
// Removes the session folder with everything in it.
void RemoveSessionPictures();
// Removes the folders under PicturesRoot whose copy of the program no longer runs.
void RemoveLeftoverPictures();
