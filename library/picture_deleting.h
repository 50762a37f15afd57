#pragma once
// Deleting a picture file from the image viewer (the main panel's "delete
// last picture", the thumbnail sheet's "Delete file"): the user can always
// get the picture back. It goes to the desktop's Trash; where there is none,
// a safety copy under a name of its own is made in the viewer's temporary
// folder and the file is removed only once the copy is whole. Two pictures of
// the same name from different folders never replace each other.
// The path then joins GLB_deleted_files, and its entries in the slide list
// are emptied: slide shows pass over it without a message.

#include <QString>

// Raises platform::Error (53 when the file is gone, 75 when it cannot be
// moved, copied or removed); the file and GLB_deleted_files are then as they
// were.
void Delete_picture_file(const QString& path);
