// Runs while connecting, before the connection opens: the module libraries
// are loaded here. The build lists every module library it makes; its dload
// lines load together, in the order the modules declare they need (the
// edition module zqAdmin after the feature modules it asks what the
// installation offers, the mail module after the edition), whatever the
// order of the lines.
