// Runs while connecting, before the connection opens: the module libraries
// are loaded here. The build lists every module library it makes, in the
// order they need: the feature modules, then the edition module zqAdmin
// (which asks them what the installation offers and registers the start
// cache), then the modules that place entries under the edition's submenus.
