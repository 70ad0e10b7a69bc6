#pragma once

#include <memory>
#include <string>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// A project database file opened for its service.
struct ProjectFile {
    std::unique_ptr<Poco::Data::Session> session;
    bool existed = false;  // false: the file was made by this opening
};

// Opens the project file `filename`, or makes it.
//
// An existing file is used as it is, once it has been found to be a project
// (it is read, never changed); any other file is refused with Unprocessable
// "not a project file: " and what it lacks. A missing file is built whole
// under an unfinished name beside it (see unfinished_projects.h): schema,
// version row, default design case 1 and node views, each committed. Only
// then is it renamed into place, so that a crash at any instant leaves either
// no file or a whole project. When a file has appeared meanwhile, that file
// is opened as an existing one. Names of unfinished projects are refused
// with Forbidden.
ProjectFile open_project_file(const std::string& filename);

}  // namespace tessarin::model::fea
