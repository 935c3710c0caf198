#pragma once
// The authoring commands of ragfling-tool, run on a scene or prefab file:
//
//   ragfling-tool populate-rig FILE [--object PATH] [--write]   (also: PopulateRig)
//       every PopulateRigManager in the file (or the one on PATH) points its puppet's
//       muscles at the skeleton nodes of its RagdollComponents list
//   ragfling-tool copy-pose FILE [--object PATH] [--write]      (also: CopyPose_)
//       every CopyPoseOdin copies the local pose of its reference skeleton onto its
//       target skeleton
//
// The file is built without waking anything (as an editor would hold it), the
// operation runs, and each change is printed. With --write the changes go back into
// the file's text, everything else kept as it was; the result is validated first and
// nothing is written when it would not load, or when a changed object is not written
// in this file (it comes from a prefab: run the command on the prefab file).
// Exit code 0 when the operation ran (and any write succeeded), 1 otherwise.
namespace CLI {
class App;
}

namespace tools {

void addAuthoringCommands(CLI::App& app);
// Runs the authoring command chosen on the command line; false when none was.
bool runAuthoringCommand(int& exitCode);

}  // namespace tools
