#pragma once
// Deleting a picture file from the image viewer (the picture window, the
// slide show, the main panel's "delete last picture", the thumbnail sheet's
// "Delete file", the GIF or BMP a save in JPEG format offers to delete): the
// user can always get the picture back. It goes to the
// desktop's Trash; when the Trash cannot be had or cannot take it (a picture
// on another file system whose top folder the user cannot write), the picture
// stays where it is and the error says why. No copy is ever kept in the
// viewer's temporary folder, which goes when the program ends.
// The path then joins GLB_deleted_files, and its entries in the slide list
// are emptied: slide shows pass over it without a message.

#include <QString>

// Raises platform::Error (53 when the file is gone, 75 when the Trash cannot
// take it, with the reason); the file and GLB_deleted_files are then as they
// were.
void Delete_picture_file(const QString& path);
