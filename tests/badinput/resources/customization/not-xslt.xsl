<?xml version="1.0"?>
<!-- Well-formed XML, but no stylesheet. -->
<html><body><p>Not a stylesheet</p></body></html>
